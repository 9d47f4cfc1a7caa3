#pragma once
// The window side shared by the processing sheets: each sheet derives from
// the model class of its function through this, which gives it its window
// (made on first use, with the response 1001 from then on), the buttons wired
// to the model's OK, Cancel and third-button answers, the transport strip
// bound to the preview whenever either arrives, and the opening and closing
// of the window as the model begins and ends the sheet.

#include <QPointer>
#include <QString>

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"
#include "ui/editor/XProcessingSheetWindow.h"

template <class Dialog>
class XProcessingSheetDLG : public Dialog {
public:
  XProcessingSheetWindow* window() {
    if (!window_) loadWindow();
    return window_;
  }

  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override {
    Dialog::setEffectPreviewAudioFilePlayer(player);
    if (window_) window_->setPreview(player);
  }

protected:
  ~XProcessingSheetDLG() override {
    if (window_) window_->release();
  }

  virtual QString nibName() const = 0;
  virtual bool hasTransportStrip() const { return false; }
  // The window's title, set at every showing.
  virtual QString sheetTitle() const { return XProcessingSheetWindow::titleForNibName(nibName()); }
  // Empty: no third button.
  virtual QString otherButtonTitle() const { return {}; }
  // The sheet's own controls, in the window's content view.
  virtual void windowDidLoad() {}
  // Refreshes the controls before every showing.
  virtual void willShow() {}
  // The window class the sheet's nib chooses.
  virtual XProcessingSheetWindow* makeWindow() const {
    return new XProcessingSheetWindow(nibName(), hasTransportStrip(), otherButtonTitle());
  }

  void showSheet() override {
    window();
    willShow();
    window_->setWindowTitle(sheetTitle());
    window_->openSheet();
  }
  void hideSheet() override {
    if (window_) window_->endSheet(int(this->response()));
  }
  bool isWindowLoaded() const { return window_ != nullptr; }

private:
  void loadWindow() {
    window_ = makeWindow();
    window_->setActions(
        {[this] { this->okButton(); }, [this] { this->cancelButton(); }, [this] { this->otherButton(); }});
    this->setResponse(kXSheetResponseCancel);
    window_->setPreviewOf(*this);
    windowDidLoad();
  }

  QPointer<XProcessingSheetWindow> window_;
};

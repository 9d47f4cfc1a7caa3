#pragma once
// The window of a processing sheet: a window-modal dialog over the project
// window with the sheet's own controls on top, the transport strip that
// drives the sheet's preview (when the sheet has one) and the OK, Cancel and
// optional third buttons. The buttons, Escape and the close box go to the
// sheet's actions; the sheet ends the window with its answer, so `finished`
// follows every way out. Main thread only.

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

#include "platform/corefoundation/CfRef.h"

class QHBoxLayout;
class QPushButton;
class XAudioGeneratorStripView;
class XAudioTransportUserGUI;
class XAudioFilePlayerProcessorPrmsDLG;
class XEffectPreviewAudioFilePlayer;

class XProcessingSheetWindow : public QDialog {
public:
  struct Actions {
    std::function<void()> ok, cancel, other;
  };

  // An empty `otherTitle` means no third button.
  XProcessingSheetWindow(const QString& nibName, bool withTransportStrip, const QString& otherTitle = {});
  ~XProcessingSheetWindow() override;

  void setActions(Actions actions) { actions_ = std::move(actions); }
  // For the sheet's destructor: the sheet may go from inside one of the
  // window's own button signals, so the window drops the actions and the
  // preview now, hides, and is deleted once control is back in the loop.
  void release();
  // Where the sheet lays out its own controls.
  QWidget* contentView() const { return content_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  QPushButton* otherButton() const { return other_; }
  // The strip's GUI object; null without a transport strip.
  XAudioTransportUserGUI* sourceAudioFilePlayerTransportGUI() const;
  // The preview the strip drives; none detaches it.
  void setPreview(const Ref<XEffectPreviewAudioFilePlayer>& preview);
  // The preview the sheet holds, if any.
  void setPreviewOf(const XAudioFilePlayerProcessorPrmsDLG& sheet);

  // Shows the window over the project window (or the active one).
  void openSheet();
  // Closes it with the answer; `finished` carries it.
  void endSheet(int response);

  // The content and the strip from edge to edge of the window, only the
  // buttons' row keeping a margin: the content then sets the window's width.
  void setContentEdgeToEdge();

  // The title of a sheet's window: its command's title, without the dots,
  // for the sheet's nib; empty for a nib not known here.
  static QString titleForNibName(const QString& nibName);

  // The background grey of the application's windows.
  static void paintBackground(QWidget* view, float white);
  // Panels "container1" to "container<count>" stacked in the content view,
  // each on the back-square background, the first filled with `firstFill`
  // when one is given.
  std::vector<QWidget*> addContainers(int count, std::optional<QColor> firstFill = std::nullopt);

  void reject() override;

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  QWidget* content_;
  XAudioGeneratorStripView* strip_ = nullptr;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* other_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
  Actions actions_;
  bool ending_ = false;
};

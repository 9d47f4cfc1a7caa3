#pragma once
// The render-effects sheet on the project window: the new file's name,
// whether to add a tail and fade it out, the tail length in milliseconds and
// whether the new file opens in the editor. A new sheet for every opening.

#include <QPointer>

#include "players/XAudioFileRenderFXDLG.h"
#include "ui/controls/XTextControl.h"

class QCheckBox;
class XProcessingSheetWindow;

class XAudioFileRenderFXSheetDLG : public XAudioFileRenderFXDLG, public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XAudioFileRenderFXDLG";
  static constexpr int64_t kDefaultFadeOutLength = 2000;

  XAudioFileRenderFXSheetDLG();

  XProcessingSheetWindow* window();
  QCheckBox* loadOnAudioEditor() {
    window();
    return loadOnAudioEditor_;
  }
  QCheckBox* addTailCntrl() {
    window();
    return addTail_;
  }
  QCheckBox* applyFadeOutCntrl() {
    window();
    return applyFadeOut_;
  }
  XTextControl* fadeOutLength() {
    window();
    return fadeOutLength_;
  }
  XTextControl* fileNameCntrl() {
    window();
    return fileName_;
  }

  std::string fileName() const override;
  void setFileName(const std::string& name) override;
  bool mustLoadOnAudioFileEditor() const override;
  bool addTail() const override;
  bool applyFadeOut() const override;
  int64_t fadeOutLengthValue() const override;

  int64_t textControlType(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl* field) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;

  // The length field's text as a whole number of at least 0: the leading
  // digits, anything at or below 0 as 0.
  static int64_t lengthValue(const QString& text);

protected:
  ~XAudioFileRenderFXSheetDLG() override;
  void showSheet() override;
  void hideSheet() override;

private:
  QPointer<XProcessingSheetWindow> window_;
  QCheckBox* loadOnAudioEditor_ = nullptr;
  QCheckBox* addTail_ = nullptr;
  QCheckBox* applyFadeOut_ = nullptr;
  XTextControl* fadeOutLength_ = nullptr;
  XTextControl* fileName_ = nullptr;
};

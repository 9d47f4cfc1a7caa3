#pragma once
// The "Info" tab: the file's information fields, its CD-Text and ISRC
// fields and its ID3 tags, each group done by its GUI object.

#include <QGroupBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "cd/ui/XAudioCDInfoGUI.h"
#include "export/gui/XAudioFileID3TagsGUI.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

class XAudioFilePlayer;

class XAudioFileEditorInfoGeneralView : public QObject {
public:
  XAudioFileEditorInfoGeneralView();
  ~XAudioFileEditorInfoGeneralView() override;

  QWidget* view() const { return view_; }
  const Ref<XAudioFilePlayerGUI>& audioFilePlayerGUI() const { return audioFilePlayerGUI_; }
  const Ref<XAudioCDInfoGUI>& audioCDInfoGUI() const { return audioCDInfoGUI_; }
  const Ref<XAudioFileID3TagsGUI>& audioFileID3TagsGUI() const { return audioFileID3TagsGUI_; }
  QWidget* fullViewContainer() const { return view_; }
  QGroupBox* cdTextContainer() const { return cdTextContainer_; }
  QGroupBox* id3TagContainer() const { return id3TagContainer_; }

private:
  void viewDidLoad();

  QPointer<QWidget> view_;
  QPointer<QGroupBox> cdTextContainer_, id3TagContainer_;
  Ref<XAudioFilePlayerGUI> audioFilePlayerGUI_;
  Ref<XAudioCDInfoGUI> audioCDInfoGUI_;
  Ref<XAudioFileID3TagsGUI> audioFileID3TagsGUI_;
};

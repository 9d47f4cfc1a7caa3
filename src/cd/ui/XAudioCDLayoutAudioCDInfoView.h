#pragma once
// The disc tab of the CD layout's information pane: the disc's CD-Text and
// codes editor and its ID3 editor.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;
class XAudioCDInfoGUI;
class XAudioFileID3TagsGUI;

class XAudioCDLayoutAudioCDInfoView : public CfObject {
public:
  XAudioCDLayoutAudioCDInfoView();
  QWidget* view(QWidget* parent = nullptr);
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDInfoGUI* audioCDInfoGUI() const;
  XAudioFileID3TagsGUI* audioFileID3TagsGUI() const;

protected:
  ~XAudioCDLayoutAudioCDInfoView() override;

private:
  QPointer<QWidget> view_;
};

#pragma once
// The disc tab of the CD layout's information panel: the disc's CD-Text and
// codes (XAudioCDInfoGUI) above its ID3 tags (XAudioFileID3TagsGUI), both
// editing the layout's disc record. The view is built on first use and
// lives as long as this object.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "cd/ui/XAudioCDInfoGUI.h"
#include "export/gui/XAudioFileID3TagsGUI.h"
#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;

class XAudioCDLayoutAudioCDInfoView : public CfObject {
public:
  XAudioCDLayoutAudioCDInfoView();

  // Builds the view on first use (in the parent given then).
  QWidget* view(QWidget* parent = nullptr);
  // Gives both editors the layout (null unbinds them).
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDInfoGUI* audioCDInfoGUI() const { return audioCDInfoGUI_.get(); }
  XAudioFileID3TagsGUI* audioFileID3TagsGUI() const { return audioFileID3TagsGUI_.get(); }

  QWidget* fullViewContainer() const { return view_; }
  QWidget* cdTextsContainer() const { return cdTextsContainer_; }
  QWidget* id3TagContainer() const { return id3TagContainer_; }

protected:
  ~XAudioCDLayoutAudioCDInfoView() override;

private:
  void viewDidLoad();

  QPointer<QWidget> view_, cdTextsContainer_, id3TagContainer_;
  Ref<XAudioCDInfoGUI> audioCDInfoGUI_;
  Ref<XAudioFileID3TagsGUI> audioFileID3TagsGUI_;
};

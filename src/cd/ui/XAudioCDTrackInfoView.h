#pragma once
// The CD-track tab of the layout's information panel: the track editor and
// the track's ID3 tag editor on their background panels, both bound to the
// layout. Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;
class XAudioCDTrackID3TagsGUI;
class XAudioCDTrackInfoGUI;

class XAudioCDTrackInfoView : public CfObject {
public:
  XAudioCDTrackInfoView();

  // Builds the view on first use, inside the parent when given.
  QWidget* view(QWidget* parent = nullptr);
  Ref<XAudioCDLayout> audioCDLayout() const;
  // Gives both editors the layout (null unbinds them).
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDTrackInfoGUI* audioCDTrackInfoGUI() const;
  XAudioCDTrackID3TagsGUI* audioCDTrackID3TagsGUI() const;

  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* container2() const { return container2_; }
  QWidget* container3() const { return container3_; }
  QWidget* container4() const { return container4_; }

protected:
  ~XAudioCDTrackInfoView() override;

private:
  void viewDidLoad(QWidget* parent);

  WeakRef<XAudioCDLayout> audioCDLayout_;
  Ref<XAudioCDTrackInfoGUI> audioCDTrackInfoGUI_;
  Ref<XAudioCDTrackID3TagsGUI> audioCDTrackID3TagsGUI_;
  QPointer<QWidget> fullViewContainer_, container2_, container3_, container4_;
};

#pragma once
// The CD-track tab of the CD layout's information pane.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;
class XAudioCDTrackInfoGUI;

class XAudioCDTrackInfoView : public CfObject {
public:
  XAudioCDTrackInfoView();
  QWidget* view(QWidget* parent = nullptr);
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  XAudioCDTrackInfoGUI* audioCDTrackInfoGUI() const;

protected:
  ~XAudioCDTrackInfoView() override;

private:
  QPointer<QWidget> view_;
};

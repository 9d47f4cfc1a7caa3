#include "cd/ui/XAudioCDTrackInfoView.h"

#include "cd/layout/XAudioCDLayout.h"

XAudioCDTrackInfoView::XAudioCDTrackInfoView() = default;

XAudioCDTrackInfoView::~XAudioCDTrackInfoView() { delete view_; }

QWidget* XAudioCDTrackInfoView::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QStringLiteral("XAudioCDTrackInfoView"));
  }
  return view_;
}

void XAudioCDTrackInfoView::setAudioCDLayout(const Ref<XAudioCDLayout>&) {}

XAudioCDTrackInfoGUI* XAudioCDTrackInfoView::audioCDTrackInfoGUI() const { return nullptr; }

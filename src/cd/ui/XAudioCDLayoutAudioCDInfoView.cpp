/*
 * Hands out one empty, named widget, made on the first request and given again for as long as it
 * exists.
 */
#include "cd/ui/XAudioCDLayoutAudioCDInfoView.h"

#include "cd/layout/XAudioCDLayout.h"

XAudioCDLayoutAudioCDInfoView::XAudioCDLayoutAudioCDInfoView() = default;

// If a Qt parent has already deleted the widget, the guarded pointer is null and the delete does
// nothing.
XAudioCDLayoutAudioCDInfoView::~XAudioCDLayoutAudioCDInfoView() { delete view_; }

QWidget* XAudioCDLayoutAudioCDInfoView::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QStringLiteral("XAudioCDLayoutAudioCDInfoView"));
  }
  return view_;
}

void XAudioCDLayoutAudioCDInfoView::setAudioCDLayout(const Ref<XAudioCDLayout>&) {}

XAudioCDInfoGUI* XAudioCDLayoutAudioCDInfoView::audioCDInfoGUI() const { return nullptr; }

XAudioFileID3TagsGUI* XAudioCDLayoutAudioCDInfoView::audioFileID3TagsGUI() const { return nullptr; }

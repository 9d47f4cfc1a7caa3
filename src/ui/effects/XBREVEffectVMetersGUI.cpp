/*
 * Builds, on the first call to view(), a widget holding one complete stereo meter strip, and
 * unbinds that strip from its source on destruction.
 */
#include "ui/effects/XBREVEffectVMetersGUI.h"

#include <QVBoxLayout>

#include "engine/XAudioGenerator.h"
#include "ui/effects/XStereoVMetersGUI.h"

XBREVEffectVMetersGUI::XBREVEffectVMetersGUI() = default;

XBREVEffectVMetersGUI::~XBREVEffectVMetersGUI() {
  if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator({});
  // With a parent, Qt deletes the view; the QPointer is null if that has already happened.
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XBREVEffectVMetersGUI::view(QWidget* parent) {
  if (view_) return view_;
  view_ = new QWidget(parent);
  view_->setObjectName(QString::fromLatin1(kNibName));
  auto* layout = new QVBoxLayout(view_);
  layout->setContentsMargins(0, 0, 0, 0);
  container1_ = new QWidget(view_);
  container1_->setObjectName(QStringLiteral("container1"));
  layout->addWidget(container1_);
  stereoVMetersGUI_ = makeRef<XStereoVMetersGUI>();
  stereoVMetersGUI_->buildControls(container1_, XStereoVMetersGUI::kAllParts);
  return view_;
}

#include "mixer/gui/XAudioOutputManagerStripViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioOutputManager.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSlider.h"
#include "ui/effects/XStereoVMetersGUI.h"

XAudioOutputManagerStripViewController::XAudioOutputManagerStripViewController() = default;

XAudioOutputManagerStripViewController::~XAudioOutputManagerStripViewController() {
  if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator({});
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioOutputManagerStripViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    viewDidLoad();
  }
  return view_;
}

void XAudioOutputManagerStripViewController::viewDidLoad() {
  try {
    auto* column = new QVBoxLayout(view_);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    auto* top = new QHBoxLayout();
    top->setContentsMargins(0, 0, 0, 0);
    stripLabel_ = new QLabel(view_);
    stripLabel_->setObjectName(QStringLiteral("stripLabel"));
    stripLabel_->setAlignment(Qt::AlignHCenter);
    closeButton_ = new XButton(QStringLiteral("x"), view_);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setFixedSize(14, 14);
    top->addWidget(stripLabel_, 1);
    top->addWidget(closeButton_);
    column->addLayout(top);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    gainSlider_ = new XSlider(view_);
    gainSlider_->setObjectName(QStringLiteral("gainSlider"));
    gainSlider_->setOrientation(Qt::Vertical);
    auto* meters = new QWidget(view_);
    meters->setObjectName(QStringLiteral("stereoVMetersContainer"));
    stereoVMetersGUI_ = makeRef<XStereoVMetersGUI>();
    // The fader joins before the controls are set up, so it gets its action.
    stereoVMetersGUI_->setGainSlider(gainSlider_);
    stereoVMetersGUI_->buildControls(meters);
    body->addWidget(gainSlider_);
    body->addWidget(meters, 1);
    column->addLayout(body, 1);
    XBackSquareView::installBackSquareView(view_);
    view_->setFixedWidth(kStripWidth);
    view_->setMinimumHeight(0);
  } catch (const CXException& e) {
    ReportError("XAudioOutputManagerStripViewController viewDidLoad", e.GetCode());
  }
}

void XAudioOutputManagerStripViewController::setBusID(int32_t busID, const Ref<XAudioOutputManager>& manager) {
  view();
  busID_ = busID;
  audioOutputManager_ = manager;
  if (manager) manager->setUseVMeters(true);
  if (stereoVMetersGUI_) {
    stereoVMetersGUI_->setAudioGenerator(Ref<XAudioGenerator>(manager));
    stereoVMetersGUI_->syncGUIsToAudioGenerator();
  }
}

Ref<XAudioOutputManager> XAudioOutputManagerStripViewController::audioOutputManager() const {
  return audioOutputManager_.lock();
}

Ref<XAudioGenerator> XAudioOutputManagerStripViewController::audioGenerator() const {
  return Ref<XAudioGenerator>(audioOutputManager_.lock());
}

#include "mixer/gui/XAudioMixerAudioEditorStripViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/ReportError.h"
#include "engine/XAudioGenerator.h"
#include "effects/XAudioSendsManager.h"
#include "mixer/gui/XAudioMixerStripFxViewController.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/foundation/NotificationCenter.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/editor/XAudioGeneratorGUI.h"
#include "ui/editor/XAudioGeneratorStripView.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/effects/XStereoVMetersGUI.h"

XAudioMixerAudioEditorStripViewController::XAudioMixerAudioEditorStripViewController() = default;

XAudioMixerAudioEditorStripViewController::~XAudioMixerAudioEditorStripViewController() {
  NotificationCenter::defaultCenter().removeObserversOf(this);
  if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator({});
  if (fxViewsTableViewController_) fxViewsTableViewController_->setAudioSendManager({});
  if (view_ && !view_->parentWidget()) delete view_.data();
}

QWidget* XAudioMixerAudioEditorStripViewController::view(QWidget* parent) {
  if (!view_) {
    view_ = new QWidget(parent);
    view_->setObjectName(QString::fromLatin1(kNibName));
    viewDidLoad();
  }
  return view_;
}

void XAudioMixerAudioEditorStripViewController::viewDidLoad() {
  try {
    auto* column = new QVBoxLayout(view_);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    stripLabel_ = new QLabel(view_);
    stripLabel_->setObjectName(QStringLiteral("stripLabel"));
    stripLabel_->setAlignment(Qt::AlignHCenter);
    column->addWidget(stripLabel_);

    audioGeneratorGUI_ = makeRef<XAudioGeneratorGUI>();
    // The strip view sets the GUI up and installs the shared gain table.
    sourceControls_ = new XAudioGeneratorStripView(audioGeneratorGUI_, XAudioGeneratorStripView::kSourceControls, 0,
                                                   view_);
    column->addWidget(sourceControls_);

    auto* meters = new QWidget(view_);
    meters->setObjectName(QStringLiteral("stereoVMetersContainer"));
    stereoVMetersGUI_ = makeRef<XStereoVMetersGUI>();
    stereoVMetersGUI_->buildControls(meters);
    column->addWidget(meters, 1);

    if (showCustomSettings_) {
      customViewContainer_ = new QWidget(view_);
      customViewContainer_->setObjectName(QStringLiteral("customViewContainer"));
      column->addWidget(customViewContainer_);
    }
    fxViewsTableContainer_ = new QWidget(view_);
    fxViewsTableContainer_->setObjectName(QStringLiteral("fxViewsTableContainer"));
    auto* fxLayout = new QVBoxLayout(fxViewsTableContainer_);
    fxLayout->setContentsMargins(0, 0, 0, 0);
    fxViewsTableViewController_ = makeRef<XAudioMixerStripFxViewController>();
    fxLayout->addWidget(fxViewsTableViewController_->view(fxViewsTableContainer_));
    fxViewsTableContainer_->setMinimumHeight(200);
    column->addWidget(fxViewsTableContainer_, 2);
    XBackSquareView::installBackSquareView(view_);
    // The strip keeps the width its controls ask for.
    view_->setFixedWidth(std::max(120, view_->sizeHint().width()));
  } catch (const CXException& e) {
    ReportError("XAudioMixerAudioEditorStripViewController viewDidLoad", e.GetCode());
  }
}

Ref<XAudioGenerator> XAudioMixerAudioEditorStripViewController::audioGenerator() const {
  return audioGenerator_.lock();
}

void XAudioMixerAudioEditorStripViewController::setAudioGenerator(const Ref<XAudioGenerator>& source) {
  view();
  audioGenerator_ = source;
  if (audioGeneratorGUI_) audioGeneratorGUI_->setAudioGenerator(source);
  if (stereoVMetersGUI_) stereoVMetersGUI_->setAudioGenerator(source);
  if (fxViewsTableViewController_) fxViewsTableViewController_->setAudioGenerator(source);
}

Ref<XAudioFileEditor> XAudioMixerAudioEditorStripViewController::audioFileEditor() const {
  return audioFileEditor_.lock();
}

void XAudioMixerAudioEditorStripViewController::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  audioFileEditor_ = editor;
  if (editor && !observing_) {
    observing_ = true;
    WeakRef<XAudioMixerAudioEditorStripViewController> self(this);
    for (const char* name :
         {kXAudioFileEditorAddItem, kXAudioFileEditorSelItem, kXAudioFileEditorRemItem, kXAudioFileEditorRemAllItems})
      NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [self](const Notification& n) {
        if (Ref<XAudioMixerAudioEditorStripViewController> s = self.lock()) s->audioFileEditorChanged(n);
      });
  }
  if (editor) setAudioGenerator(editor->currentAudioFilePlayer());
}

void XAudioMixerAudioEditorStripViewController::audioFileEditorChanged(const Notification& n) {
  auto* d = dynamic_cast<const CfDictionary*>(n.object.get());
  Ref<XAudioFileEditor> editor = audioFileEditor_.lock();
  if (!d || !editor || d->objectForKey("sender") != editor.get()) return;
  setAudioGenerator(editor->currentAudioFilePlayer());
}

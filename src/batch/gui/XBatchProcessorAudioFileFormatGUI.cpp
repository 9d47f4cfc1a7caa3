/*
 * Shows one of four format panels below the export type menu and keeps both in step with the batch
 * processor. A type chosen by the user is handled by the base class first and then written to the
 * batch processor. Notifications lead back through syncGUIToBatchProcessor, which sets the type
 * and refreshes all panels. The batch processor is locked anew for each use, and once it is gone
 * the controls simply keep their values. The constructor must build the panels and their layout
 * before anything can switch views.
 */
#include "batch/gui/XBatchProcessorAudioFileFormatGUI.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "batch/XBatchProcessor.h"
#include "batch/gui/XBatchProcessorAudioFileFormatViewController.h"
#include "core/XAudioProjectClient.h"
#include "engine/XAudioGenerator.h"
#include "platform/foundation/NotificationCenter.h"
#include "ui/controls/XBackSquareView.h"

XBatchProcessorAudioFileFormatGUI::XBatchProcessorAudioFileFormatGUI(const Ref<XBatchProcessor>& batchProcessor,
                                                                     QWidget* parent)
    : XExportAsAudioFileGUI(true, parent), batchProcessor_(batchProcessor) {
  setObjectName(kNibName);
  // Light titles on the dark backdrop, the base's type title included.
  QPalette light = palette();
  // Qt passes a widget's palette on to its children, so setting it here colours the titles below
  // without touching each one.
  light.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f));
  setPalette(light);
  // The panels are owned here and only one is in the container at a time.
  pcm_ = new XBatchProcessorAudioFilePCMFormatGUI(this);
  mp3_ = new XBatchProcessorAudioFileMP3FormatGUI(this);
  caf_ = new XBatchProcessorAudioFileCAFFormatGUI(this);
  empty_ = new XBatchProcessorAudioFileEmptyFormatGUI(this);
  // This loop and the ones like it rely on the view numbers running without a gap from kPCMView to
  // kEmptyView, and on panel() knowing each of them. A new number in that range needs its own case
  // there, or a null pointer is used here.
  for (int id = kPCMView; id <= kEmptyView; ++id) panel(id)->hide();
  // No panel has the number -1, so the first switch finds nothing to take out of the layout.
  currentViewID_ = -1;
  // The two backdrops: behind the whole selector and behind the panel.
  fullViewContainer_ = this;
  fullViewContainer2_ = new QWidget(this);
  fullViewContainer2_->setObjectName("fullViewContainer2");
  panels_ = new QVBoxLayout(fullViewContainer2_);
  panels_->setContentsMargins(0, 4, 0, 4);
  audioFilePrmsViewContainer()->addWidget(fullViewContainer2_);
  // After the base's own handling of the menu, which shows the type chosen.
  QObject::connect(audioFileFormatCntrl(), &QComboBox::activated, this, [this] { storeShownType(); });
  // Comes after the panels and their layout exist, since switchFileFormatView uses both.
  setUp();
  XBackSquareView::installBackSquareView(fullViewContainer_);
  XBackSquareView::installBackSquareView(fullViewContainer2_);
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.addObserver(this, kXBatchProcessorWillProcess, nullptr,
                     [this](const Notification& n) { batchProcessorWillProcess(n); });
  center.addObserver(this, kXBatchProcessorUpdateAudioFileSettings, nullptr,
                     [this](const Notification& n) { batchProcessorUpdateAudioFileSettings(n); });
  center.addObserver(this, kXAudioProjectClientUpdateAfterProjectRestore, nullptr,
                     [this](const Notification& n) { batchProcessorUpdateAfterProjectRestore(n); });
  if (Ref<XBatchProcessor> b = batchProcessor_.lock())
    for (int id = kPCMView; id <= kEmptyView; ++id) panel(id)->setBatchProcessor(b);
  syncGUIToBatchProcessor();
}

XBatchProcessorAudioFileFormatGUI::~XBatchProcessorAudioFileFormatGUI() {
  // The observers' lambdas hold a bare pointer to this object, so they must be gone before it is.
  NotificationCenter::defaultCenter().removeObserversOf(this);
}

Ref<XBatchProcessor> XBatchProcessorAudioFileFormatGUI::batchProcessor() const { return batchProcessor_.lock(); }

void XBatchProcessorAudioFileFormatGUI::setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor) {
  batchProcessor_ = WeakRef<XBatchProcessor>(batchProcessor);
  // The panels get the new batch processor before the refresh, which would otherwise read from the
  // previous one.
  for (int id = kPCMView; id <= kEmptyView; ++id) panel(id)->setBatchProcessor(batchProcessor);
  syncGUIToBatchProcessor();
}

XBatchProcessorAudioFileFormatViewController* XBatchProcessorAudioFileFormatGUI::panel(int viewID) const {
  switch (viewID) {
    case kPCMView: return pcm_;
    case kMP3View: return mp3_;
    case kCAFView: return caf_;
    case kEmptyView: return empty_;
    default: return nullptr;
  }
}

void XBatchProcessorAudioFileFormatGUI::syncGUIToBatchProcessor() {
  Ref<XBatchProcessor> b = batchProcessor();
  if (!b) return;
  setDestAudioFileTypeID(b->destAudioFileTypeID());
  // The hidden panels are refreshed along with the visible one.
  for (int id = kPCMView; id <= kEmptyView; ++id) panel(id)->syncGUIToBatchProcessor();
}

void XBatchProcessorAudioFileFormatGUI::switchFileFormatView(int viewID) {
  // A number without a panel is ignored and the present panel stays.
  if (!panel(viewID)) return;
  if (viewID != currentViewID_) {
    if (XBatchProcessorAudioFileFormatViewController* shown = panel(currentViewID_)) {
      // removeWidget only ends the layout's control; the panel remains a child widget and would
      // stay visible without the hide.
      panels_->removeWidget(shown);
      shown->hide();
    }
    currentViewID_ = viewID;
    panels_->addWidget(panel(viewID));
    panel(viewID)->show();
  }
  // Runs even if the panel was already showing, so asking for the same view again refreshes its
  // values.
  panel(currentViewID_)->syncGUIToBatchProcessor();
}

void XBatchProcessorAudioFileFormatGUI::storeShownType() {
  if (Ref<XBatchProcessor> b = batchProcessor()) b->setDestAudioFileTypeID(destAudioFileTypeID());
}

void XBatchProcessorAudioFileFormatGUI::saveCurrentValues() {
  XExportAsAudioFileGUI::saveCurrentValues();
  for (int id = kPCMView; id <= kEmptyView; ++id) panel(id)->saveCurrentValues();
}

void XBatchProcessorAudioFileFormatGUI::batchProcessorUpdateAfterProjectRestore(const Notification& note) {
  // A note whose object isn't a batch processor, or is null, is ignored.
  if (dynamic_cast<XBatchProcessor*>(note.object.get())) syncGUIToBatchProcessor();
}

OSStatus XBatchProcessorAudioFileFormatGUI::listenToMessageFromController(const CfRef&, std::string_view message,
                                                                          const CfRef&) {
  if (message == kXAudioGeneratorProjectRestored) syncGUIToBatchProcessor();
  return 0;
}

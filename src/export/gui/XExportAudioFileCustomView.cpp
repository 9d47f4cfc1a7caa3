/*
 * Edits export settings in widgets: the constructor reads the settings once, and okButton writes
 * the choices back, so a panel closed without it leaves them unwritten by this view. Type changes
 * from the menu, the save panel or the source file meet in setDestAudioFileTypeID, which checks
 * the type, switches the format panel and brings the menu and the save panel's name into line. The
 * current view number indexes the array of format panels. The multi-mono flag narrows the menu and
 * stops the exchange of types with the save panel.
 */
#include "export/gui/XExportAudioFileCustomView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "audiofile/XPhysicalAudioFile.h"
#include "export/XExportAudioFileCustomViewController.h"
#include "export/gui/XExportAudioFileFormatPopUp.h"
#include "export/gui/XExportMenuItems.h"
#include "export/gui/XExportSavePanel.h"
#include "export/gui/XFileFormatViewController.h"
#include "export/gui/XFileMP3FormatViewController.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/foundation/StatusException.h"

namespace {

using XExportMenuItems::code;
using XExportMenuItems::isOneOf;

}  // namespace

// The result is used as an index into panels_, so a new view needs a matching entry there. 'WAVE'
// gives 0 and 'MPG3' gives 2; an unlisted type gives -1, which setDestAudioFileTypeID refuses
// instead of falling back to CAF.
int XExportAudioFileCustomView::viewIDForType(uint32_t type) {
  if (isOneOf(type, {code("AIFF"), code("AIFC"), code("WAVE")})) return kPCMView;
  if (type == code("caff")) return kCAFView;
  if (isOneOf(type, {code("MPG1"), code("MPG2"), code("MPG3")})) return kMP3View;
  if (type == code("flac")) return kFLACView;
  if (isOneOf(type, {code("3gp2"), code("3gpp"), code("NeXT"), code("Sd2f"), code("ac-3"), code("adts"), code("amrf"),
                     code("m4af"), code("m4bf"), code("mp4f")}))
    return kEmptyView;
  return -1;
}

// Without settings the view makes its own object, so the code below can use settings_ unchecked.
// Settings passed in are retained and so outlive the caller's reference.
XExportAudioFileCustomView::XExportAudioFileCustomView(XExportAudioFileCustomViewController* settings, QWidget* parent)
    : QWidget(parent),
      settings_(settings ? Ref<XExportAudioFileCustomViewController>::retain(settings)
                         : makeRef<XExportAudioFileCustomViewController>()) {
  setObjectName("XExportAudioFileCustomView");
  build();
  processInsertPlugins_->setChecked(settings_->mustProcessInsertPlugins());
  processingAddTail_->setChecked(settings_->processPluginsAddTail());
  processingFadeOnTail_->setChecked(settings_->processPluginsFadeOutOnTail());
  processingTailTime_->setText(QString::number(settings_->processPluginsTailTime()));
  // Needed although build connects the box's toggled signal: the box starts unchecked, so setting
  // it to false emits nothing and the tail and fade controls would stay enabled.
  enableProcessingOptions(processInsertPlugins_->isChecked());
  buildAudioFileFormatCntrlMenu();
  // The owner's type, else the one of the last panel; a type no longer
  // writable opens as AIFF.
  uint32_t type = settings_->audioFileTypeID();
  // Type 0 means none chosen yet. If the default is 0 as well, no type is set here and
  // setSourceAudioFile may still pick one.
  if (type == 0) type = XExportAudioFileCustomViewController::defaultAudioFileTypeID();
  if (type != 0 && !AudioFileTypeTable::isWritable(type)) type = code("AIFF");
  if (type != 0) setDestAudioFileTypeID(type);
  // Covers the cases where no type was accepted above, so that a format panel is always current
  // after construction.
  if (currentViewID_ < 0) switchFileFormatView(kPCMView);
  // A split offers the PCM types only.
  if (settings_->multiMonoOnly()) setMultiMonoOnly(true);
}

void XExportAudioFileCustomView::build() {
  auto* outer = new QVBoxLayout(this);
  auto* typeRow = new QHBoxLayout;
  audioFileFormatCntrl_ = new QComboBox;
  audioFileFormatCntrl_->setObjectName("audioFileFormatCntrl");
  audioFileFormatCntrl_->setAccessibleName(QObject::tr("Format"));
  audioFileFormatCntrl_->setAccessibleDescription(QObject::tr("File format"));
  typeRow->addWidget(new QLabel(QObject::tr("Format:")));
  typeRow->addWidget(audioFileFormatCntrl_, 1);
  outer->addLayout(typeRow);

  audioFilePrmsViewContainer_ = new QStackedWidget;
  audioFilePrmsViewContainer_->setObjectName("audioFilePrmsViewContainer");
  // The order must follow ViewID: PCM 0, CAF 1, MP3 2, empty 3, FLAC 4. The stacked widget becomes
  // the panels' parent and deletes them; panels_ just points to them.
  panels_ = {new XFilePCMFormatViewController, new XFileCAFFormatViewController, new XFileMP3FormatViewController,
             new XFileEmptyFormatViewController, new XFileFLACFormatViewController};
  for (XFileFormatViewController* panel : panels_) audioFilePrmsViewContainer_->addWidget(panel);
  outer->addWidget(audioFilePrmsViewContainer_);

  processOptions_ = new QGroupBox(QObject::tr("Processing"));
  processOptions_->setObjectName("processOptions");
  auto* box = new QVBoxLayout(processOptions_);
  processInsertPlugins_ = new QCheckBox(QObject::tr("Render through the insert effects"));
  processInsertPlugins_->setObjectName("processInsertPlugins");
  box->addWidget(processInsertPlugins_);
  auto* tail = new QHBoxLayout;
  processingAddTail_ = new QCheckBox(QObject::tr("Add a tail of"));
  processingAddTail_->setObjectName("processingAddTail");
  processingTailTime_ = new QLineEdit;
  processingTailTime_->setObjectName("processingTailTime");
  // The validator limits typing, not setText, and it lets negative numbers through;
  // processPluginsTailTime turns those into 0.
  processingTailTime_->setValidator(new QIntValidator(-99999999, 99999999, processingTailTime_));
  processingText1_ = new QLabel(QObject::tr("ms"));
  tail->addWidget(processingAddTail_);
  tail->addWidget(processingTailTime_);
  tail->addWidget(processingText1_);
  box->addLayout(tail);
  auto* fade = new QHBoxLayout;
  processingFadeOnTail_ = new QCheckBox(QObject::tr("Fade out the tail"));
  processingFadeOnTail_->setObjectName("processingFadeOnTail");
  processingText2_ = new QLabel(QObject::tr("Curve:"));
  processingFadeType_ = new QComboBox;
  processingFadeType_->setObjectName("processingFadeType");
  processingFadeType_->addItems({QObject::tr("Linear"), QObject::tr("Logarithmic")});
  fade->addWidget(processingFadeOnTail_);
  fade->addWidget(processingText2_);
  fade->addWidget(processingFadeType_);
  box->addLayout(fade);
  saveOnlyMainChunks_ = new QCheckBox(QObject::tr("Save only the main chunks"));
  saveOnlyMainChunks_->setObjectName("saveOnlyMainChunks");
  saveOnlyMainChunks_->setVisible(false);
  box->addWidget(saveOnlyMainChunks_);
  outer->addWidget(processOptions_);

  // A refused type is handled in setDestAudioFileTypeID, which moves the menu back to the type in
  // force.
  connect(audioFileFormatCntrl_, &QComboBox::activated, this, [this](int index) {
    const QVariant tag = audioFileFormatCntrl_->itemData(index);
    if (tag.isValid()) setDestAudioFileTypeID(tag.toUInt());
  });
  connect(processInsertPlugins_, &QCheckBox::toggled, this, [this](bool on) { enableProcessingOptions(on); });
}

// Refilling loses the selection and leaves the first entry current, so updateAudioFileFormatCntrl
// has to follow whenever a type is already set.
void XExportAudioFileCustomView::buildAudioFileFormatCntrlMenu() {
  XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(audioFileFormatCntrl_, multiMonoOnly_);
}

void XExportAudioFileCustomView::updateAudioFileFormatCntrl() {
  XExportAudioFileFormatPopUp::updateAudioFileFormatCntrl(audioFileFormatCntrl_, destAudioFileTypeID_);
}

void XExportAudioFileCustomView::setSourceAudioFile(XPhysicalAudioFile* file) {
  source_ = Ref<XPhysicalAudioFile>::retain(file);
  for (int id : {kPCMView, kCAFView, kMP3View}) panels_[size_t(id)]->setSourceAudioFile(file);
  // The source suggests a type just while neither the settings nor the run's default holds one,
  // the same case in which the constructor set none. An earlier choice therefore wins over the
  // file's own type.
  if (file && XExportAudioFileCustomViewController::defaultAudioFileTypeID() == 0 && settings_->audioFileTypeID() == 0)
    setDestAudioFileTypeID(XExportAudioFileCustomViewController::openingAudioFileTypeID(file->audioFileType()));
}

// Type 0 asks for the source file's type and does nothing without a source. An accepted type also
// becomes the default at once, before any confirmation.
void XExportAudioFileCustomView::setDestAudioFileTypeID(uint32_t type) {
  if (type == 0) {
    if (!source_) return;
    type = source_->audioFileType();
  }
  const int viewID = viewIDForType(type);
  // Only what can be written is offered.
  if (viewID < 0 || !AudioFileTypeTable::isWritable(type)) {
    // The user's pick has already moved the menu, so it is set back to the type still in force.
    updateAudioFileFormatCntrl();
    return;
  }
  destAudioFileTypeID_ = type;
  // The switch comes first because the next line addresses the current panel. Going from AIFF to
  // WAVE stays in view 0 and the switch returns early, yet the panel still learns the new type.
  switchFileFormatView(viewID);
  currentFileFormatViewController()->setDestinationAudioFileTypeID(type);
  XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(type);
  if (savePanel_ && !multiMonoOnly_) savePanel_->followType(type);
  updateAudioFileFormatCntrl();
}

// AIFF, WAVE, Sd2f and caff keep their type; anything else, such as 'MPG3' or no type at all,
// becomes AIFF. The flag is stored first so that this change does not rename the save panel's file
// and the view switch hands on the new value.
void XExportAudioFileCustomView::setMultiMonoOnly(bool on) {
  multiMonoOnly_ = on;
  if (isOneOf(destAudioFileTypeID_, {code("AIFF"), code("WAVE"), code("Sd2f"), code("caff")})) {
    const int id = currentViewID_;
    // Forgetting the current view gets past the early return in switchFileFormatView, which would
    // otherwise ignore a switch to the same number.
    currentViewID_ = -1;
    switchFileFormatView(id);
  } else {
    setDestAudioFileTypeID(code("AIFF"));
  }
  buildAudioFileFormatCntrlMenu();
  updateAudioFileFormatCntrl();
  for (int id : {kPCMView, kCAFView, kMP3View}) panels_[size_t(id)]->setMultiMonoOnly(on);
}

// Numbers outside panels_ and the view already shown are ignored, so the -1 of an unlisted type
// changes nothing.
void XExportAudioFileCustomView::switchFileFormatView(int viewID) {
  if (viewID == currentViewID_ || viewID < 0 || viewID >= int(panels_.size())) return;
  currentViewID_ = viewID;
  audioFilePrmsViewContainer_->setCurrentWidget(panels_[size_t(viewID)]);
  panels_[kPCMView]->setMultiMonoOnly(multiMonoOnly_);
  panels_[kCAFView]->setMultiMonoOnly(multiMonoOnly_);
}

XFileFormatViewController* XExportAudioFileCustomView::currentFileFormatViewController() const {
  return fileFormatViewController(currentViewID_);
}

// Returns null for a number outside the array, including the initial -1.
XFileFormatViewController* XExportAudioFileCustomView::fileFormatViewController(int viewID) const {
  return viewID >= 0 && viewID < int(panels_.size()) ? panels_[size_t(viewID)] : nullptr;
}

void XExportAudioFileCustomView::enableProcessingOptions(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{processingAddTail_, processingTailTime_, processingFadeOnTail_,
                                                    processingFadeType_, processingText1_, processingText2_})
    w->setEnabled(on);
}

// The panel is held in a QPointer, which turns null when the panel is destroyed. A null argument
// ends the following of types from this side.
void XExportAudioFileCustomView::setUsedInSavePanel(XExportSavePanel* panel) {
  savePanel_ = panel;
  if (!savePanel_) return;
  savePanel_->setTypeMenu(audioFileFormatCntrl_, [this](uint32_t type) {
    if (!multiMonoOnly_) setDestAudioFileTypeID(type);
  });
  // The type was normally set before the panel was known, so the name has to catch up once here.
  if (destAudioFileTypeID_ != 0 && !multiMonoOnly_) savePanel_->followType(destAudioFileTypeID_);
}

bool XExportAudioFileCustomView::mustProcessInsertPlugins() const { return processInsertPlugins_->isChecked(); }
bool XExportAudioFileCustomView::processPluginsAddTail() const { return processingAddTail_->isChecked(); }
bool XExportAudioFileCustomView::processPluginsFadeOutOnTail() const { return processingFadeOnTail_->isChecked(); }

// Empty or non-numeric text reads as 0, and negative values become 0: "1500" gives 1500 and "-20"
// gives 0. A number above 32 bits, such as 5000000000, is held at 4294967295.
uint32_t XExportAudioFileCustomView::processPluginsTailTime() const {
  const long long ms = processingTailTime_->text().toLongLong();
  return ms > 0 ? uint32_t(std::min<long long>(ms, UINT32_MAX)) : 0;
}

void XExportAudioFileCustomView::okButton() {
  const QVariant tag = audioFileFormatCntrl_->currentData();
  // The menu's entry wins over the stored type. This matters when no type was ever set: the menu
  // then shows its first entry, and that entry is what gets saved.
  const uint32_t type = tag.isValid() ? tag.toUInt() : destAudioFileTypeID_;
  settings_->setAudioFileTypeID(type);
  XExportAudioFileCustomViewController::setDefaultAudioFileTypeID(type);
  // The visible format panel alone commits its values; edits made in a panel the user has since
  // left are not sent to the settings here.
  if (XFileFormatViewController* panel = currentFileFormatViewController()) panel->commitTo(settings_.get());
  settings_->setMultiMonoOnly(multiMonoOnly_);
  // The tail and fade values are stored even when the insert effects box is off, so they are not
  // lost while their controls are disabled.
  settings_->setMustProcessInsertPlugins(mustProcessInsertPlugins());
  settings_->setProcessPluginsAddTail(processPluginsAddTail());
  settings_->setProcessPluginsFadeOutOnTail(processPluginsFadeOutOnTail());
  settings_->setProcessPluginsTailTime(processPluginsTailTime());
}

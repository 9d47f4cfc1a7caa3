/*
 * Builds the replace options as a small form and carries its choices from one instance to the next
 * through a single static LastValues. The constructor fills the form from that value, reading the
 * settings first as long as nothing has been confirmed. options() reads the widgets, and only
 * saveLastValues() copies them back, so a form that is dropped without that call leaves no trace.
 */
#include "cd/ui/XAudioCDReplaceByURLCustomGUI.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/XFrameworkManager.h"

namespace {
// While saved is false the three keep options are read from the settings again for each new form.
struct LastValues {
  bool saved = false;
  XAudioCDReplaceOptions options;
};
LastValues& lastValues() {
  static LastValues values;
  return values;
}
}  // namespace

XAudioCDReplaceByURLCustomGUI::XAudioCDReplaceByURLCustomGUI(QWidget* parent) : QWidget(parent) {
  setObjectName("XAudioCDReplaceByURLCustomGUI");
  loadAsNewAudioFile_ = new QRadioButton(tr("Load as a new audio file for this region only"), this);
  replaceProjectAudioFile_ = new QRadioButton(tr("Replace the project's audio file the region plays"), this);
  keepLength_ = new QCheckBox(tr("Keep the region's length"), this);
  keepCDTexts_ = new QCheckBox(tr("Keep the CD-Text of the region's CD-Track"), this);
  keepInsertFXs_ = new QCheckBox(tr("Keep the region's insert effects"), this);
  bottomBoxText_ = new QLabel(tr("These options apply to the region only: the project's audio file stays."), this);
  bottomBoxText_->setWordWrap(true);
  // Makes the two radio buttons exclusive, although other widgets stand between them in the
  // layout.
  auto* group = new QButtonGroup(this);
  group->addButton(loadAsNewAudioFile_);
  group->addButton(replaceProjectAudioFile_);
  auto* layout = new QVBoxLayout(this);
  for (QWidget* w : std::initializer_list<QWidget*>{loadAsNewAudioFile_, keepLength_, keepCDTexts_, keepInsertFXs_,
                                                    bottomBoxText_, replaceProjectAudioFile_})
    layout->addWidget(w);

  LastValues& last = lastValues();
  if (!last.saved) {
    Ref<XFrameworkManager> settings = XFrameworkManager::defaultXFrameworkManager();
    // Without a settings object length and CD-Text start unticked, but insert effects start
    // ticked: the last test is !settings || value, not settings && value.
    last.options.keepLength = settings && settings->audioCDReplaceKeepLength();
    last.options.keepCDTexts = settings && settings->audioCDReplaceKeepCDTexts();
    last.options.keepInsertFXs = !settings || settings->audioCDReplaceKeepInsertFXs();
  }
  replaceProjectAudioFile_->setChecked(last.options.replaceProjectAudioFile);
  loadAsNewAudioFile_->setChecked(!last.options.replaceProjectAudioFile);
  keepLength_->setChecked(last.options.keepLength);
  keepCDTexts_->setChecked(last.options.keepCDTexts);
  keepInsertFXs_->setChecked(last.options.keepInsertFXs);
  // One connection covers both radio buttons, since checking either one toggles this one too.
  connect(replaceProjectAudioFile_, &QRadioButton::toggled, this, [this] { enableCntrls(); });
  // Needed once by hand: the states above were set before the connection existed.
  enableCntrls();
}

// Disabling keeps the ticks, so options() can report keepLength as true together with
// replaceProjectAudioFile.
void XAudioCDReplaceByURLCustomGUI::enableCntrls() {
  const bool on = !replaceProjectAudioFile_->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{keepLength_, keepCDTexts_, keepInsertFXs_, bottomBoxText_})
    w->setEnabled(on);
}

void XAudioCDReplaceByURLCustomGUI::saveLastValues() {
  LastValues& last = lastValues();
  last.options = options();
  last.saved = true;
}

// Puts back the default options and clears saved.
void XAudioCDReplaceByURLCustomGUI::resetLastValues() { lastValues() = {}; }

bool XAudioCDReplaceByURLCustomGUI::keepAudioRegionLength() const { return keepLength_->isChecked(); }
bool XAudioCDReplaceByURLCustomGUI::keepAudioRegionCDTexts() const { return keepCDTexts_->isChecked(); }
bool XAudioCDReplaceByURLCustomGUI::keepAudioRegionInsertFXs() const { return keepInsertFXs_->isChecked(); }
bool XAudioCDReplaceByURLCustomGUI::replaceAudioFile() const { return replaceProjectAudioFile_->isChecked(); }

XAudioCDReplaceOptions XAudioCDReplaceByURLCustomGUI::options() const {
  // Filled by position: the order here has to match the member order of XAudioCDReplaceOptions.
  return {keepAudioRegionLength(), keepAudioRegionCDTexts(), keepAudioRegionInsertFXs(), replaceAudioFile()};
}

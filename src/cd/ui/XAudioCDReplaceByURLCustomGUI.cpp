#include "cd/ui/XAudioCDReplaceByURLCustomGUI.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "core/XFrameworkManager.h"

namespace {

struct LastValues {
  bool keepLength = false;
  bool keepCDTexts = false;
  bool keepInsertFXs = true;
  bool replaceProjectFile = false;
  bool saved = false;
};

LastValues& last() {
  static LastValues v;
  return v;
}

}  // namespace

XAudioCDReplaceByURLCustomGUI::XAudioCDReplaceByURLCustomGUI(QWidget* parent) {
  view_ = new QWidget(parent);
  view_->setObjectName(QStringLiteral("XAudioCDReplaceByURLCustomGUI"));
  auto* column = new QVBoxLayout(view_);
  loadAsNewAudioFile_ = new QRadioButton(brevCDLocalized("Load the file as a new audio file for this region only"));
  loadAsNewAudioFile_->setObjectName(QStringLiteral("loadAsNewAudioFile"));
  replaceProjectAudioFile_ = new QRadioButton(brevCDLocalized("Replace the project's audio file of the region"));
  replaceProjectAudioFile_->setObjectName(QStringLiteral("replaceProjectAudioFile"));
  auto* group = new QButtonGroup(view_);
  group->addButton(loadAsNewAudioFile_);
  group->addButton(replaceProjectAudioFile_);
  keepLength_ = new QCheckBox(brevCDLocalized("Keep the region's length"));
  keepLength_->setObjectName(QStringLiteral("keepLength"));
  keepCDTexts_ = new QCheckBox(brevCDLocalized("Keep the CD-Text of the region's CD track"));
  keepCDTexts_->setObjectName(QStringLiteral("keepCDTexts"));
  keepInsertFXs_ = new QCheckBox(brevCDLocalized("Keep the region's insert effects"));
  keepInsertFXs_->setObjectName(QStringLiteral("keepInsertFXs"));
  bottomBoxText_ = new QLabel(brevCDLocalized(
      "These options apply to the new region only; replacing the project's audio file changes every region that "
      "plays it."));
  bottomBoxText_->setObjectName(QStringLiteral("bottomBoxText"));
  bottomBoxText_->setWordWrap(true);
  column->addWidget(replaceProjectAudioFile_);
  column->addWidget(loadAsNewAudioFile_);
  column->addWidget(keepLength_);
  column->addWidget(keepCDTexts_);
  column->addWidget(keepInsertFXs_);
  column->addWidget(bottomBoxText_);
  for (QRadioButton* r : {replaceProjectAudioFile_, loadAsNewAudioFile_})
    QObject::connect(r, &QRadioButton::clicked, view_, [this] { enableCntrls(); });
  viewDidLoad();
}

XAudioCDReplaceByURLCustomGUI::~XAudioCDReplaceByURLCustomGUI() {
  if (view_ && !view_->parent()) delete view_;
}

void XAudioCDReplaceByURLCustomGUI::resetLastValues() { last() = LastValues{}; }

void XAudioCDReplaceByURLCustomGUI::viewDidLoad() {
  LastValues& v = last();
  if (!v.saved) {
    if (Ref<XFrameworkManager> fm = XFrameworkManager::defaultXFrameworkManager()) {
      v.keepLength = fm->audioCDReplaceKeepLength();
      v.keepCDTexts = fm->audioCDReplaceKeepCDTexts();
      v.keepInsertFXs = fm->audioCDReplaceKeepInsertFXs();
    }
  }
  replaceProjectAudioFile_->setChecked(v.replaceProjectFile);
  loadAsNewAudioFile_->setChecked(!v.replaceProjectFile);
  keepLength_->setChecked(v.keepLength);
  keepCDTexts_->setChecked(v.keepCDTexts);
  keepInsertFXs_->setChecked(v.keepInsertFXs);
  enableCntrls();
}

void XAudioCDReplaceByURLCustomGUI::enableCntrls() {
  const bool on = !replaceProjectAudioFile_->isChecked();
  keepLength_->setEnabled(on);
  keepCDTexts_->setEnabled(on);
  keepInsertFXs_->setEnabled(on);
  bottomBoxText_->setEnabled(on);
}

void XAudioCDReplaceByURLCustomGUI::saveLastValues() {
  LastValues& v = last();
  v.keepLength = keepLength_->isChecked();
  v.keepCDTexts = keepCDTexts_->isChecked();
  v.keepInsertFXs = keepInsertFXs_->isChecked();
  v.replaceProjectFile = replaceProjectAudioFile_->isChecked();
  v.saved = true;
}

bool XAudioCDReplaceByURLCustomGUI::keepAudioRegionLength() const { return keepLength_->isChecked(); }
bool XAudioCDReplaceByURLCustomGUI::keepAudioRegionCDTexts() const { return keepCDTexts_->isChecked(); }
bool XAudioCDReplaceByURLCustomGUI::keepAudioRegionInsertFXs() const { return keepInsertFXs_->isChecked(); }
bool XAudioCDReplaceByURLCustomGUI::replaceAudioFile() const { return replaceProjectAudioFile_->isChecked(); }

XAudioCDReplaceByURLDLG::XAudioCDReplaceByURLDLG(QWidget* ownerWindow)
    : sheet_(std::make_unique<XAudioCDLayoutSheet>(ownerWindow, "XAudioCDReplaceByURLDLG",
                                                   brevCDLocalized("Replace Region by File"))) {
  auto* prmsViewContainer = new QWidget;
  prmsViewContainer->setObjectName(QStringLiteral("prmsViewContainer"));
  auto* holder = new QVBoxLayout(prmsViewContainer);
  gui_ = makeRef<XAudioCDReplaceByURLCustomGUI>(prmsViewContainer);
  holder->addWidget(gui_->view());
  sheet_->content()->addWidget(prmsViewContainer);
}

XAudioCDReplaceByURLDLG::~XAudioCDReplaceByURLDLG() = default;

void XAudioCDReplaceByURLDLG::beginSheet(std::function<void(int response)> completion) {
  Ref<XAudioCDReplaceByURLDLG> self = Ref<XAudioCDReplaceByURLDLG>::retain(this);
  sheet_->begin([self, completion = std::move(completion)](int response) {
    if (completion) completion(response);
  });
}

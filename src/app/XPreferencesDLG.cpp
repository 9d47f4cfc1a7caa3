/*
 * Builds a tabbed settings dialog over the shared framework manager and runs it modally. Check
 * boxes, text fields and index menus write to the manager as soon as they change, colours are
 * saved as well at that moment, and the MP3 menus are copied in by loadMp3Prms() and out by
 * saveMp3Prms(). runXPreferencesDLG() settles the rest: OK saves the manager's settings, and
 * another ending loads the saved ones again. The buttons and the title bar close through done(),
 * which also remembers the open tab for the next run.
 */
#include "app/XPreferencesDLG.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/XKeyboardManager.h"
#include "export/gui/XExportAudioFileFormatPopUp.h"
#include "core/ReportError.h"
#include "core/XColor.h"
#include "core/XFrameworkManager.h"
#include "engine/gui/XAudioDriverSettingsGUI.h"
#include "export/XLame_mp3.h"
#include "midi/XMIDIClient.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDIOutPort.h"
#include "midi/gui/XMIDIPortController.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"

namespace {

// Lives as long as the process, so a new dialog can open on the tab last used.
int64_t gLastTabIndex = 0;
constexpr OSStatus kNilP = 0x6e696c50;  // 'nilP'

QColor toQColor(const Ref<XColor>& c) {
  // A missing colour becomes an invalid QColor.
  return c ? QColor::fromRgbF(float(c->red()), float(c->green()), float(c->blue()), float(c->alpha())) : QColor();
}

Ref<XColor> toXColor(const QColor& c) { return XColor::colorWithRed(c.redF(), c.greenF(), c.blueF(), c.alphaF()); }

void showColor(QPushButton* well, const QColor& c) {
  // The property keeps the colour itself, since the style sheet only paints it; the colour chooser
  // starts from this value.
  well->setProperty("color", c);
  well->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name(QColor::HexArgb)));
}

// A missing value or one of another type counts as 0, so an unset option shows as unchecked.
// Booleans are read as well as numbers, though the check boxes write back a number, 1 or 0.
int64_t numberValue(const CfRef& v) {
  if (auto* b = dynamic_cast<const CfBoolean*>(v.get())) return b->value() ? 1 : 0;
  auto* n = dynamic_cast<const CfNumber*>(v.get());
  return n ? n->int64Value() : 0;
}

}  // namespace

// A position in this table is also the position in the bit rate menu, so index 10 is 128 in both.
// loadMp3Prms() and saveMp3Prms() have the length 15 written out, so a longer or shorter table
// means changing them too.
const int XPreferencesDLG::kMp3BitRates[15] = {16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 256, 320};

int64_t XPreferencesDLG::lastTabIndex() { return gLastTabIndex; }
void XPreferencesDLG::setLastTabIndex(int64_t index) { gLastTabIndex = index; }

Ref<XFrameworkManager> XPreferencesDLG::frameworkManager() const {
  return XFrameworkManager::defaultXFrameworkManager();
}

XPreferencesDLG::XPreferencesDLG(QWidget* parent) : QDialog(parent), tabs_(new QTabWidget(this)) {
  setObjectName("XPreferencesDLG");
  setWindowTitle(tr("Preferences"));
  setWindowModality(Qt::ApplicationModal);
  tabs_->setObjectName("subViewTabController");
  // Every page's tab in sight: the dialog widens to the row of tabs.
  tabs_->tabBar()->setUsesScrollButtons(false);

  const std::pair<int64_t, QString> pages[] = {
      {generalViewID, tr("General")},  {audioEditorViewID, tr("Audio Editor")},
      {audioCDViewID, tr("Audio CD")}, {audioOptionsViewID, tr("Audio Options")},
      {midiOptionsViewID, tr("MIDI")}, {batchProcessorOptionsViewID, tr("Batch Processor")}};
  for (const auto& [id, title] : pages) {
    // A negative id leaves its page out. viewIDs_ and the tabs still match then, because both grow
    // in the same round, and viewIDToIndex() depends on that.
    if (id < 0) continue;
    viewIDs_.append(id);
    // A new page needs its own case here: an id that matches none of the first five gets the batch
    // processor page.
    QWidget* content = id == generalViewID        ? buildGeneralPage()
                       : id == audioEditorViewID  ? buildAudioEditorPage()
                       : id == audioCDViewID      ? buildAudioCDPage()
                       : id == audioOptionsViewID ? buildAudioOptionsPage()
                       : id == midiOptionsViewID  ? buildMidiPage()
                                                  : buildBatchProcessorPage();
    tabs_->addTab(makePage(id, title, content), title);
  }

  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName("cancelButton");
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName("okButton");
  ok->setDefault(true);
  connect(cancel, &QPushButton::clicked, this, [this] { cancelButton(); });
  connect(ok, &QPushButton::clicked, this, [this] { okButton(); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);

  // These calls fill controls made by the page builders, so they must follow the loop.
  loadMp3Prms();
  loadAudioCDPage();
  if (audioDriverSettingsGUI_) audioDriverSettingsGUI_->updateAudioDevices();
}

XPreferencesDLG::~XPreferencesDLG() = default;

QWidget* XPreferencesDLG::makePage(int64_t viewID, const QString& title, QWidget* content) {
  // Indexed by viewID directly, so the names must stand in the order of the ids' values and viewID
  // must lie between 0 and 5. A new id needs a name here.
  static const char* const names[] = {"generalScrollView",     "audioEditorScrollView",
                                      "audioCDScrollView",     "audioOptionsScrollView",
                                      "midiOptionsScrollView", "batchProcessorOptionsScrollView"};
  auto* scroll = new QScrollArea;
  scroll->setObjectName(names[viewID]);
  scroll->setWidgetResizable(true);
  scroll->setAccessibleName(title);
  // The scroll area takes ownership of the page, and addTab() in turn gives the scroll area to the
  // tab widget.
  scroll->setWidget(content);
  return scroll;
}

// The property name serves both as the key in the manager and as the object name. The slot keeps
// the bare pointer, so the text must outlive the box, as the string literals passed here do.
QCheckBox* XPreferencesDLG::boundCheckBox(QVBoxLayout* layout, const QString& title, const char* property) {
  auto* box = new QCheckBox(title);
  box->setObjectName(property);
  box->setChecked(numberValue(frameworkManager()->valueForKey(property)) != 0);
  // Connected after setChecked(), so showing the present state writes nothing back.
  connect(box, &QCheckBox::toggled, this, [this, property](bool on) {
    frameworkManager()->setValue(CfRef(CfNumber::fromInt64(on ? 1 : 0)), property);
  });
  layout->addWidget(box);
  return box;
}

QLineEdit* XPreferencesDLG::boundTextField(QVBoxLayout* layout, const QString& title, const char* property,
                                           const char* name) {
  auto* row = new QHBoxLayout;
  auto* field = new QLineEdit;
  field->setObjectName(name);
  // A missing value, or one that is not a string, shows as an empty field.
  auto* s = dynamic_cast<const CfString*>(frameworkManager()->valueForKey(property).get());
  field->setText(s ? QString::fromStdU16String(s->utf16()) : QString());
  // textEdited comes from the user's edits and not from setText(). It comes at each edit, so the
  // manager has the full text even if OK is pressed with Return while the field still has the
  // focus.
  connect(field, &QLineEdit::textEdited, this, [this, property](const QString& text) {
    frameworkManager()->setValue(CfRef(CfString::fromUTF8(text.toStdString())), property);
  });
  row->addWidget(new QLabel(title));
  row->addWidget(field, 1);
  layout->addLayout(row);
  return field;
}

// Stores the position of the chosen item, which makes the order of items part of the setting: with
// a new item put in front, a stored 1 would select what used to be item 0.
QComboBox* XPreferencesDLG::boundIndexPopup(QVBoxLayout* layout, const QString& title, const char* property,
                                            const QStringList& items) {
  auto* row = new QHBoxLayout;
  auto* popup = new QComboBox;
  popup->setObjectName(property);
  popup->addItems(items);
  popup->setCurrentIndex(int(numberValue(frameworkManager()->valueForKey(property))));
  // activated reports the user's choice only, so a change of index made by code is not written to
  // the manager.
  connect(popup, &QComboBox::activated, this,
          [this, property](int index) { frameworkManager()->setValue(CfRef(CfNumber::fromInt64(index)), property); });
  row->addWidget(new QLabel(title));
  row->addWidget(popup, 1);
  layout->addLayout(row);
  return popup;
}

QWidget* XPreferencesDLG::buildGeneralPage() {
  auto* page = new QWidget;
  page->setObjectName("preferenceGeneralViewController");
  auto* l = new QVBoxLayout(page);
  boundCheckBox(l, tr("Reopen the last project at start-up"), "restoreLastProject");
  boundCheckBox(l, tr("Save new projects at once"), "saveNewProjects");
  boundCheckBox(l, tr("Restore the project window's size"), "restoreProjectWindowSize");
  boundCheckBox(l, tr("Restore plug-in windows"), "restorePluginWindows");
  boundCheckBox(l, tr("Hide plug-in windows when the application is inactive"), "hidePlugInWindowsOnDeactivate");
  boundCheckBox(l, tr("Restore solo states"), "restoreSoloOnOff");
  boundCheckBox(l, tr("Recovery mode asks before loading plug-ins"), "recoveryModeAksBeforeToLoadPlugIns");
  boundCheckBox(l, tr("Warn when an input is muted"), "showInputMuteWarning");
  boundCheckBox(l, tr("Warn when an input recorder is muted"), "showInputRecorderMuteWarning");
  boundCheckBox(l, tr("Check for updates at start-up"), "appCheckForUpdtates");
  l->addStretch();
  return page;
}

// Makes the bare button; initWaveformColors() gives it its colour later and buildAudioEditorPage()
// its click handler.
QPushButton* XPreferencesDLG::colorWell(QVBoxLayout* layout, const QString& title, const char* name) {
  auto* row = new QHBoxLayout;
  auto* well = new QPushButton;
  well->setObjectName(name);
  well->setFixedWidth(48);
  row->addWidget(new QLabel(title));
  row->addStretch();
  row->addWidget(well);
  layout->addLayout(row);
  return well;
}

QWidget* XPreferencesDLG::buildAudioEditorPage() {
  auto* page = new QWidget;
  page->setObjectName("audioEditorViewController");
  auto* l = new QVBoxLayout(page);
  boundCheckBox(l, tr("Playback goes back to where it started with the space bar"), "playbackGoBackBySpaceBar");
  boundCheckBox(l, tr("Mouse wheel zooms during playback"), "mouseWheelZoomOnPlayback");
  boundCheckBox(l, tr("Allow higher zoom in"), "waveformAllowHigherZoomIn");
  boundCheckBox(l, tr("Meters keep their peak value"), "vMetersKeepValueOnPeak");
  boundCheckBox(l, tr("Save extended WAVE chunks"), "audioFileWAVESaveExtendedChunks");
  boundCheckBox(l, tr("Save extended AIFF chunks"), "audioFileAIFFSaveExtendedChunks");
  boundCheckBox(l, tr("Temporary files use 32-bit floating point"), "tempAudioFilesUse32Floats");
  boundCheckBox(l, tr("Write ID3 tags"), "ID3TagsON");

  waveformColor_ = colorWell(l, tr("Waveform"), "waveformColor");
  selWaveformColor_ = colorWell(l, tr("Selected waveform"), "selWaveformColor");
  backgroundColor_ = colorWell(l, tr("Background"), "backgroundColor");
  selBackgroundColor_ = colorWell(l, tr("Selected background"), "selBackgroundColor");
  // Pairs each button with the method that shows, sets and saves its colour, so one loop can
  // connect all four.
  const std::pair<QPushButton*, void (XPreferencesDLG::*)(const QColor&)> wells[] = {
      {waveformColor_, &XPreferencesDLG::changeWaveformColor},
      {selWaveformColor_, &XPreferencesDLG::changeWaveformSelColor},
      {backgroundColor_, &XPreferencesDLG::changeWaveformBackColor},
      {selBackgroundColor_, &XPreferencesDLG::changeWaveformBackSelColor}};
  for (auto [well, change] : wells) {
    // The init captures copy both halves of the pair. Before C++20 a structured binding cannot be
    // captured by its plain name, and a reference would not outlast the round.
    connect(well, &QPushButton::clicked, this, [this, well = well, change = change] {
      QColor c = QColorDialog::getColor(well->property("color").value<QColor>(), this, QString(),
                                        QColorDialog::ShowAlphaChannel);
      // Cancelling the colour chooser returns an invalid colour, and the old one then stays.
      if (c.isValid()) (this->*change)(c);
    });
  }
  auto* defaults = new QPushButton(tr("Default Colors"));
  defaults->setObjectName("setDefaultColors");
  connect(defaults, &QPushButton::clicked, this, [this] { setDefaultColors(); });
  l->addWidget(defaults, 0, Qt::AlignRight);

  auto* mp3 = new QFormLayout;
  mp3TypeCntrl_ = new QComboBox;
  mp3TypeCntrl_->setObjectName("mp3TypeCntrl");
  mp3TypeCntrl_->addItems({tr("Constant bit rate"), tr("Variable bit rate")});
  mp3VBRQuality_ = new QComboBox;
  mp3VBRQuality_->setObjectName("mp3VBRQuality");
  // The item position equals the quality value, so loading and saving pass the index unchanged.
  // The encoder quality menu below works the same way.
  for (int q = 0; q <= 9; ++q)
    mp3VBRQuality_->addItem(q == 0 ? tr("0 (best)") : q == 9 ? tr("9 (smallest)") : QString::number(q));
  mp3MonoStereo_ = new QComboBox;
  mp3MonoStereo_->setObjectName("mp3MonoStereo");
  mp3MonoStereo_->addItems({tr("Stereo"), tr("Mono")});
  mp3BitRate_ = new QComboBox;
  mp3BitRate_->setObjectName("mp3BitRate");
  for (int rate : kMp3BitRates) mp3BitRate_->addItem(tr("%1 kbit/s").arg(rate));
  mp3BitRate_->setCurrentIndex(10);  // 128 kbit/s until a stored rate says otherwise
  mp3EngineQuality_ = new QComboBox;
  mp3EngineQuality_->setObjectName("mp3EngineQuality");
  for (int q = 0; q <= 9; ++q)
    mp3EngineQuality_->addItem(q == 0 ? tr("0 (best)") : q == 9 ? tr("9 (fastest)") : QString::number(q));
  mp3->addRow(tr("MP3 mode"), mp3TypeCntrl_);
  mp3->addRow(tr("VBR quality"), mp3VBRQuality_);
  mp3->addRow(tr("Channels"), mp3MonoStereo_);
  mp3->addRow(tr("Bit rate"), mp3BitRate_);
  mp3->addRow(tr("Encoder quality"), mp3EngineQuality_);
  l->addLayout(mp3);
  auto* mp3Defaults = new QPushButton(tr("MP3 Defaults"));
  mp3Defaults->setObjectName("mp3SetDefaults");
  connect(mp3Defaults, &QPushButton::clicked, this, [this] { mp3SetDefaults(); });
  l->addWidget(mp3Defaults, 0, Qt::AlignRight);
  l->addStretch();
  return page;
}

QWidget* XPreferencesDLG::buildAudioOptionsPage() {
  auto* page = new QWidget;
  page->setObjectName("audioOptionsController");
  auto* l = new QVBoxLayout(page);
  audioDriverSettingsGUI_ = new XAudioDriverSettingsGUI(this);
  l->addWidget(audioDriverSettingsGUI_->view());
  auto* row = new QHBoxLayout;
  // The titles below run parallel to this array: one position describes one button, so add or move
  // entries in both.
  const std::pair<const char*, void (XPreferencesDLG::*)()> actions[] = {
      {"applyAudioSettings", &XPreferencesDLG::applyAudioSettings},
      {"saveAudioSettingsToDefault", &XPreferencesDLG::saveAudioSettingsToDefault},
      {"applyAndSaveAudioSettingsToDefault", &XPreferencesDLG::applyAndSaveAudioSettingsToDefault}};
  const QString titles[] = {tr("Apply"), tr("Save as Default"), tr("Apply and Save")};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(titles[i]);
    b->setObjectName(actions[i].first);
    // The method pointer is copied into the slot because the array is gone once this function
    // returns.
    connect(b, &QPushButton::clicked, this, [this, a = actions[i].second] { (this->*a)(); });
    row->addWidget(b);
  }
  l->addLayout(row);
  l->addStretch();
  return page;
}

QWidget* XPreferencesDLG::buildMidiPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  Ref<XMIDIClient> client = XMIDIClient::sharedMIDIClient();
  // Without a client both ports stay null, and saveMIDIToDefaults() then leaves the defaults
  // alone.
  if (!client) {
    form->addRow(new QLabel(tr("MIDI is not available.")));
    return page;
  }
  try {
    midiInPort_ = makeRef<XMIDIInPort>(client, false);
    midiOutPort_ = makeRef<XMIDIOutPort>(client, false);
  } catch (const CXException& e) {
    ReportError("XPreferencesDLG MIDI ports", e.status());
    // If only the output port failed, the input port already exists. Both are cleared, so that
    // saveMIDIToDefaults() finds no input port and returns.
    midiInPort_ = {};
    midiOutPort_ = {};
    form->addRow(new QLabel(tr("MIDI is not available.")));
    return page;
  }
  // Holds copies of the port references, so it must come after the ports are made. The first
  // halves point at the controller members, which the loop fills.
  const std::pair<XMIDIPortController**, Ref<XMIDIPort>> ports[] = {{&midiInPortController_, midiInPort_},
                                                                    {&midiOutPortController_, midiOutPort_}};
  const QString titles[] = {tr("MIDI input"), tr("MIDI output")};
  const char* const names[] = {"midiInPort", "midiOutPort"};
  for (int i = 0; i < 2; ++i) {
    auto* controller = new XMIDIPortController(this);
    *ports[i].first = controller;
    auto* portMenu = new QComboBox;
    portMenu->setObjectName(QString(names[i]) + "Menu");
    auto* channelMenu = new QComboBox;
    channelMenu->setObjectName(QString(names[i]) + "Channel");
    controller->setMidiPortMenu(portMenu);
    controller->setMidiChannelMenu(channelMenu);
    controller->setMidiPort(ports[i].second);
    controller->setMustSaveAsDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(portMenu, 1);
    row->addWidget(channelMenu);
    form->addRow(titles[i], row);
  }
  return page;
}

QWidget* XPreferencesDLG::buildBatchProcessorPage() {
  auto* page = new QWidget;
  page->setObjectName("batchProcessorOptionsController");
  auto* form = new QFormLayout(page);
  bpDestAudioFileFormat_ = new QComboBox;
  bpDestAudioFileFormat_->setObjectName("bpDestAudioFileFormat");
  XExportAudioFileFormatPopUp::buildAudioFileFormatCntrlMenu(bpDestAudioFileFormat_, false);
  XExportAudioFileFormatPopUp::updateAudioFileFormatCntrl(bpDestAudioFileFormat_,
                                                          frameworkManager()->defaultDestAudioFileTypeID());
  connect(bpDestAudioFileFormat_, &QComboBox::activated, this, [this](int index) {
    // The item's data is the file type id. The position is not stored, so this menu can be
    // reordered without changing the meaning of a saved choice.
    frameworkManager()->setDefaultDestAudioFileTypeID(bpDestAudioFileFormat_->itemData(index).toUInt());
  });
  form->addRow(tr("Destination file format"), bpDestAudioFileFormat_);
  return page;
}

// viewID picks the page, and a negative one the tab last used. The answer is 0 for OK and Cancel
// alike; another value is the status of a caught CXException, such as kNilP when there is no
// manager.
OSStatus XPreferencesDLG::runXPreferencesDLG(int64_t viewID) {
  // The earlier state is kept so that a caller who had already switched the keys off finds them
  // still off afterwards.
  bool wereOff = XKeyboardManager::disableTrasportBarKeys(true);
  OSStatus err = 0;
  try {
    Ref<XFrameworkManager> manager = XFrameworkManager::defaultXFrameworkManager();
    if (!manager) throw CXException(kNilP);
    XPreferencesDLG dlg;
    dlg.show();
    // The colours are filled in and the page is chosen here because exec() blocks until the dialog
    // ends.
    dlg.initSettings(viewID);
    int code = dlg.exec();
    if (code == kOKCode) {
      // Must run while dlg exists, since it reads the MP3 menus.
      dlg.saveDefaults();
    } else {
      // Bound controls have already written to the manager, so a cancel has to load the saved
      // settings over their changes.
      manager->loadDefaultSettings();
    }
  } catch (const CXException& e) {
    err = e.status();
    ReportError("runXPreferencesDLG", err);
  }
  if (!wereOff) XKeyboardManager::disableTrasportBarKeys(false);
  return err;
}

void XPreferencesDLG::initSettings(int64_t viewID) {
  initWaveformColors();
  selectViewByID(viewID);
}

void XPreferencesDLG::selectViewByID(int64_t viewID) {
  // The remembered value is a tab index and not a view id, so it skips the conversion.
  selectViewByIndex(viewID < 0 ? gLastTabIndex : viewIDToIndex(viewID));
}

// Finds the tab by the place of the id in viewIDs_: the third id added gives 2. An id without a
// tab gives 0, the first tab.
int64_t XPreferencesDLG::viewIDToIndex(int64_t viewID) const {
  if (viewID < 0 || viewIDs_.isEmpty()) return 0;
  qsizetype at = viewIDs_.indexOf(viewID);
  return at < 0 || at >= tabs_->count() ? 0 : at;
}

void XPreferencesDLG::selectViewByIndex(int64_t index) {
  // The index may come from setLastTabIndex(), which takes any number. With six tabs, 6 or -1
  // opens tab 0.
  tabs_->setCurrentIndex(index < 0 || index >= tabs_->count() ? 0 : int(index));
}

void XPreferencesDLG::windowWillClose() {
  int index = tabs_->currentIndex();
  // With no current tab Qt answers -1, which is remembered as 0.
  gLastTabIndex = index < 0 || index >= tabs_->count() ? 0 : index;
}

void XPreferencesDLG::done(int code) {
  // Recorded before the result is looked at, so a cancelled dialog remembers its tab as well.
  windowWillClose();
  // A window closed by its title bar ends as a cancel.
  QDialog::done(code == kOKCode ? kOKCode : code == QDialog::Rejected ? kCancelCode : code);
}

// Applies the chosen audio device without making it the default. The other settings are saved only
// after exec() has returned kOKCode.
void XPreferencesDLG::okButton() {
  if (audioDriverSettingsGUI_) audioDriverSettingsGUI_->switchToDevice(true, false);
  done(kOKCode);
}

// Differs from okButton() in that the audio and MIDI choices also become defaults, both before the
// dialog closes.
void XPreferencesDLG::okAndSaveDefaults() {
  applyAndSaveAudioSettingsToDefault();
  saveMIDIToDefaults();
  done(kOKCode);
}

void XPreferencesDLG::cancelButton() { done(kCancelCode); }

// The first argument of switchToDevice() asks for the settings to be applied, the second for them
// to be saved as default; this method and the next two are the three useful combinations.
void XPreferencesDLG::applyAudioSettings() {
  if (audioDriverSettingsGUI_) audioDriverSettingsGUI_->switchToDevice(true, false);
}

void XPreferencesDLG::saveAudioSettingsToDefault() {
  if (audioDriverSettingsGUI_) audioDriverSettingsGUI_->switchToDevice(false, true);
}

void XPreferencesDLG::applyAndSaveAudioSettingsToDefault() {
  if (audioDriverSettingsGUI_) audioDriverSettingsGUI_->switchToDevice(true, true);
}

void XPreferencesDLG::saveMIDIToDefaults() {
  // No input port means that buildMidiPage() could not set MIDI up, and returning here keeps the
  // earlier defaults from being overwritten.
  if (!midiInPort_) return;
  XMIDIClient::setDefaultMIDIInChannel(midiInPort_->midiChannel());
  XMIDIClient::setDefaultMIDIInPortID(midiInPort_->portUniqueID());
  if (midiOutPort_) {
    XMIDIClient::setDefaultMIDIOutChannel(midiOutPort_->midiChannel());
    XMIDIClient::setDefaultMIDIOutPortID(midiOutPort_->portUniqueID());
  }
  // Called once after the setters, so that channels and port ids are saved together.
  XMIDIClient::saveDefaultSettings();
}

void XPreferencesDLG::loadMp3Prms() {
  Ref<XFrameworkManager> m = frameworkManager();
  // One menu stands for all five, as buildAudioEditorPage() makes them together.
  if (!m || !mp3TypeCntrl_) return;
  // The menu has one entry for all variable types: a type of 2 selects entry 1 just as 4 does, and
  // saveMp3Prms() writes entry 1 as 4.
  mp3TypeCntrl_->setCurrentIndex(m->lameDefaultVBRType() != 0 ? 1 : 0);
  mp3VBRQuality_->setCurrentIndex(m->lameDefaultVBRQuality());
  // Mode 3 selects Mono and any other mode Stereo. saveMp3Prms() writes 3 for Mono and 4 for
  // Stereo, so change the two methods together.
  mp3MonoStereo_->setCurrentIndex(m->lameDefaultMPEGMode() == 3 ? 1 : 0);
  // A rate of 160 selects index 11. A rate that is not in the table matches nothing and leaves the
  // menu where it was, which on first loading is 128.
  for (int i = 0; i < 15; ++i)
    if (kMp3BitRates[i] == m->lameDefaultBitRate()) mp3BitRate_->setCurrentIndex(i);
  mp3EngineQuality_->setCurrentIndex(m->lameDefaultEngineQuality());
}

void XPreferencesDLG::saveMp3Prms() {
  Ref<XFrameworkManager> m = frameworkManager();
  if (!m || !mp3TypeCntrl_) return;
  m->setLameDefaultVBRType(mp3TypeCntrl_->currentIndex() == 1 ? 4 : 0);
  m->setLameDefaultVBRQuality(mp3VBRQuality_->currentIndex());
  m->setLameDefaultMPEGMode(mp3MonoStereo_->currentIndex() == 1 ? 3 : 4);
  int rate = mp3BitRate_->currentIndex();
  // A menu without a selection answers -1, which is saved as 128 instead of reading outside the
  // table. Index 12 saves 192.
  m->setLameDefaultBitRate(rate >= 0 && rate < 15 ? kMp3BitRates[rate] : 128);
  m->setLameDefaultEngineQuality(mp3EngineQuality_->currentIndex());
}

void XPreferencesDLG::mp3SetDefaults() {
  XLame_mp3::resetToFactorySettings();
  // The menus still show the old choices, and OK would write those back over the factory values,
  // so they are read again.
  loadMp3Prms();
}

void XPreferencesDLG::initWaveformColors() {
  Ref<XFrameworkManager> m = frameworkManager();
  // The four wells are made together, so testing one is enough. It is null until the audio editor
  // page has been built.
  if (!m || !waveformColor_) return;
  showColor(waveformColor_, toQColor(m->waveformColor()));
  showColor(backgroundColor_, toQColor(m->waveformBackColor()));
  showColor(selWaveformColor_, toQColor(m->waveformSelColor()));
  showColor(selBackgroundColor_, toQColor(m->waveformBackSelColor()));
}

// Saves at once instead of waiting for OK, so the choice outlasts a cancel. The three methods
// after this one take the same steps for their own colour, each with its own button and setter.
void XPreferencesDLG::changeWaveformColor(const QColor& c) {
  showColor(waveformColor_, c);
  frameworkManager()->setWaveformColor(toXColor(c));
  frameworkManager()->saveDefaultSettings();
}

void XPreferencesDLG::changeWaveformSelColor(const QColor& c) {
  showColor(selWaveformColor_, c);
  frameworkManager()->setWaveformSelColor(toXColor(c));
  frameworkManager()->saveDefaultSettings();
}

void XPreferencesDLG::changeWaveformBackColor(const QColor& c) {
  showColor(backgroundColor_, c);
  frameworkManager()->setWaveformBackColor(toXColor(c));
  frameworkManager()->saveDefaultSettings();
}

void XPreferencesDLG::changeWaveformBackSelColor(const QColor& c) {
  showColor(selBackgroundColor_, c);
  frameworkManager()->setWaveformBackSelColor(toXColor(c));
  frameworkManager()->saveDefaultSettings();
}

void XPreferencesDLG::setDefaultColors() {
  Ref<XFrameworkManager> m = frameworkManager();
  // The manager is changed and saved first; initWaveformColors() then reads it back, so the
  // buttons show what it really holds.
  m->setWaveformColor(XFrameworkManager::factoryWaveformColor());
  m->setWaveformSelColor(XFrameworkManager::factoryWaveformSelColor());
  m->setWaveformBackColor(XFrameworkManager::factoryWaveformBackColor());
  m->setWaveformBackSelColor(XFrameworkManager::factoryWaveformBackSelColor());
  m->saveDefaultSettings();
  initWaveformColors();
}

void XPreferencesDLG::saveDefaults() {
  // The MP3 menus are not bound to the manager, so their values must reach it before it is saved.
  saveMp3Prms();
  frameworkManager()->saveDefaultSettings();
  // The reload has to come last: ahead of the save it would replace the changes that only the
  // manager holds so far.
  frameworkManager()->loadDefaultSettings();
}

/*
 * Declares a tabbed dialog whose pages are addressed by fixed view IDs, with viewIDToIndex()
 * turning an ID into a tab position. The build methods create one page each and store the controls
 * in member pointers. Those pointers start out null, so on the audio-CD page buildAudioCDPage()
 * has to run before loadAudioCDPage() can fill the controls and before a check can read them. User
 * edits then reach the settings through handlers that write to the framework manager.
 */
#pragma once
// The preferences window: six pages of settings that take effect at once and
// are stored when the window closes with OK (the waveform colours at once);
// a cancel reloads the stored values.

#include <QDialog>
#include <QPointer>
#include <cstdint>
#include <string>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"

// Forward declarations are enough because this header names these types only as pointers or as Ref
// arguments. A source file that uses their members includes the full headers itself.
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;
class XAudioDriverSettingsGUI;
class XFrameworkManager;
class XMIDIInPort;
class XMIDIOutPort;
class XMIDIPortController;

class XPreferencesDLG : public QDialog {
public:
  // These IDs name pages, not tab positions, so pass one through viewIDToIndex() before using it
  // as a tab index.
  static constexpr int64_t generalViewID = 0;
  static constexpr int64_t audioEditorViewID = 1;
  static constexpr int64_t audioCDViewID = 2;
  static constexpr int64_t audioOptionsViewID = 3;
  static constexpr int64_t midiOptionsViewID = 4;
  static constexpr int64_t batchProcessorOptionsViewID = 5;
  // The two codes lie apart from QDialog's own Rejected (0) and Accepted (1), so a result tells
  // which route closed the window.
  static constexpr int kOKCode = 1000;
  static constexpr int kCancelCode = 1001;
  // MP3 bit rates in pop-up order, kbit/s.
  static const int kMp3BitRates[15];

  explicit XPreferencesDLG(QWidget* parent = nullptr);
  ~XPreferencesDLG() override;

  // Runs the window modally on that page (-1: the page last shown).
  static OSStatus runXPreferencesDLG(int64_t viewID);
  static int64_t lastTabIndex();
  static void setLastTabIndex(int64_t index);

  // The result can be empty; loadAudioCDPage() tests for that before it reads a setting.
  Ref<XFrameworkManager> frameworkManager() const;

  void initSettings(int64_t viewID);
  void selectViewByID(int64_t viewID);
  int64_t viewIDToIndex(int64_t viewID) const;
  void selectViewByIndex(int64_t index);
  QTabWidget* subViewTabController() const { return tabs_; }

  void okButton();
  void okAndSaveDefaults();
  void cancelButton();
  void applyAudioSettings();
  void saveAudioSettingsToDefault();
  void applyAndSaveAudioSettingsToDefault();
  void saveMIDIToDefaults();

  void loadMp3Prms();
  void saveMp3Prms();
  void mp3SetDefaults();

  void initWaveformColors();
  void changeWaveformColor(const QColor& c);
  void changeWaveformSelColor(const QColor& c);
  void changeWaveformBackColor(const QColor& c);
  void changeWaveformBackSelColor(const QColor& c);
  void setDefaultColors();
  void saveDefaults();

  // The audio-CD page.
  void checkWarnings();
  // Returns true when the text is too long, the opposite sense of the two code checks below, which
  // return true when the text is acceptable.
  bool checkWarning(const QString& text, QLabel* indicator);
  bool checkID3Warning(const QString& text, QLabel* indicator);
  // With showWarning false only the icon changes, which lets checkWarnings() run without opening
  // an alert.
  bool checkCDEanUpcCode(const QString& text, bool showWarning);
  bool checkIsrcCode(const QString& text, bool showWarning);
  void audioCDEanUpcCode();
  void cdTrackIsrcCode();
  void cdTextGenrePopup(int index);
  void id3Year();
  // This option and the AUTO pause mode exclude each other: each handler refuses to turn its
  // option on while the other is stored as on.
  void cdTrackPauseLengthLocked(bool on);
  void cdTrackPauseModeToAUTO(bool on);

protected:
  // QDialog routes accept() and reject() through done(), so this override sees both kinds of
  // ending with their result code.
  void done(int code) override;

private:
  QWidget* makePage(int64_t viewID, const QString& title, QWidget* content);
  QWidget* buildGeneralPage();
  QWidget* buildAudioEditorPage();
  QWidget* buildAudioCDPage();
  QWidget* buildAudioOptionsPage();
  QWidget* buildMidiPage();
  QWidget* buildBatchProcessorPage();
  void loadAudioCDPage();
  // A control that edits one setting live.
  QCheckBox* boundCheckBox(QVBoxLayout* layout, const QString& title, const char* property);
  // The row this adds must be the layout's last item and a QHBoxLayout, because buildAudioCDPage()
  // appends a warning icon to it right after the call.
  QLineEdit* boundTextField(QVBoxLayout* layout, const QString& title, const char* property, const char* name);
  QComboBox* boundIndexPopup(QVBoxLayout* layout, const QString& title, const char* property, const QStringList& items);
  QPushButton* colorWell(QVBoxLayout* layout, const QString& title, const char* name);
  void windowWillClose();

  // Has no initializer, unlike the pointers below, so the constructor must set it before
  // subViewTabController() is used.
  QTabWidget* tabs_;
  QList<int64_t> viewIDs_;
  XAudioDriverSettingsGUI* audioDriverSettingsGUI_ = nullptr;
  XMIDIPortController* midiInPortController_ = nullptr;
  XMIDIPortController* midiOutPortController_ = nullptr;
  Ref<XMIDIInPort> midiInPort_;
  Ref<XMIDIOutPort> midiOutPort_;
  QComboBox *mp3TypeCntrl_ = nullptr, *mp3VBRQuality_ = nullptr, *mp3MonoStereo_ = nullptr, *mp3BitRate_ = nullptr,
            *mp3EngineQuality_ = nullptr, *bpDestAudioFileFormat_ = nullptr;
  QPushButton *waveformColor_ = nullptr, *selWaveformColor_ = nullptr, *backgroundColor_ = nullptr,
              *selBackgroundColor_ = nullptr;

  // Audio-CD page.
  QLineEdit *audioCDEanUpcCode_ = nullptr, *cdTrackIsrcCode_ = nullptr, *cdTextPerformer_ = nullptr,
            *cdTextSongwriter_ = nullptr, *cdTextComposer_ = nullptr, *cdTextArranger_ = nullptr,
            *cdTextMessage_ = nullptr, *cdTextTitle_ = nullptr, *id3Album_ = nullptr, *id3Year_ = nullptr;
  QComboBox* cdTextGenrePopup_ = nullptr;
  QCheckBox *cdTrackPauseLengthLocked_ = nullptr, *cdTrackPauseModeToAUTO_ = nullptr;
  // The audio-CD page is the Qt parent of these labels and deletes them; the pointers do not own
  // them.
  QLabel *audioCDEanUpcCodeWarning_ = nullptr, *cdTrackIsrcWarning_ = nullptr, *cdTextPerformerWarning_ = nullptr,
         *cdTextSongwriterWarning_ = nullptr, *cdTextComposerWarning_ = nullptr, *cdTextArrangerWarning_ = nullptr,
         *cdTextMessageWarning_ = nullptr, *id3AlbumWarning_ = nullptr, *cdTextTitleWarning_ = nullptr,
         *cdTextLengthWarningMessage_ = nullptr, *id3LengthWarningMessage_ = nullptr;
};

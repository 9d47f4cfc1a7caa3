#pragma once
// A file-type menu with a text repeating the chosen type's name and a
// container for a format view; the owner reads the type. Format views are
// numbered 0 PCM, 1 MP3, 2 CAF (also every type without a view), 3 the
// encoded types without settings. Subclasses add the views and the saving
// of their values.

#include <QWidget>

#include <cstdint>

class QComboBox;
class QLabel;
class QVBoxLayout;

class XExportAsAudioFileGUI : public QWidget {
public:
  enum ViewID { kPCMView = 0, kMP3View = 1, kCAFView = 2, kEmptyView = 3 };
  static constexpr uint32_t kITunesPlusType = 0x69546E2Bu;  // 'iTn+'

  // With withITunesPlus the menu offers the AAC form of the CD tracks.
  explicit XExportAsAudioFileGUI(bool withITunesPlus = false, QWidget* parent = nullptr);

  // The view of a type; a type without one is CAF (view 2).
  static int viewIDForType(uint32_t type, uint32_t* shownType = nullptr);

  uint32_t destAudioFileTypeID() const noexcept { return destAudioFileTypeID_; }
  virtual void setDestAudioFileTypeID(uint32_t type);
  void buildAudioFileFormatCntrlMenu();
  void buildAudioFileFormatCntrlMenu(bool withITunesPlus);
  void updateAudioFileFormatCntrl();
  virtual void switchFileFormatView(int viewID) { (void)viewID; }
  virtual void saveCurrentValues() {}

  QComboBox* audioFileFormatCntrl() const { return audioFileFormatCntrl_; }
  QLabel* audioFileFormatCntrlText() const { return audioFileFormatCntrlText_; }

protected:
  QVBoxLayout* audioFilePrmsViewContainer() const { return container_; }
  // Runs the base set-up: the menu, then the type (AIFF while none).
  void setUp();

private:
  bool withITunesPlus_;
  uint32_t destAudioFileTypeID_ = 0;
  QComboBox* audioFileFormatCntrl_ = nullptr;
  QLabel* audioFileFormatCntrlText_ = nullptr;
  QVBoxLayout* container_ = nullptr;
};

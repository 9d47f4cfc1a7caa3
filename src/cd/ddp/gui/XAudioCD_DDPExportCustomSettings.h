#pragma once
// The options of an export as a DDP image set: the folder title, whether a
// folder of that title is made, whether CD-Text is written, whether the disc
// is dithered to 16 bits, and the text encoding (5 ISO Latin 1, 30 Mac Roman).
// ISO Latin 1 is the first choice of every view; dither and CD-Text start
// from the settings. The view writes nothing back to the settings.
// Main thread only.

#include <cstdint>
#include <string>

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QWidget>

class XAudioCD_DDPExportCustomSettings : public QWidget {
public:
  static constexpr int64_t kISOLatin1EncoderID = 5;
  static constexpr int64_t kMacRomanEncoderID = 30;

  explicit XAudioCD_DDPExportCustomSettings(QWidget* parent = nullptr);

  std::string folderTitleString() const { return folderTitle_; }
  // Stores the title and shows it in the title field.
  void setFolderTitleString(const std::string& title);
  bool createFolder() const;
  bool writeCDTexts() const;
  bool applyDither() const;
  // 5 while the ISO Latin 1 button is on, else 30.
  int64_t stringEncoderID() const;

  // The title field's action: the title becomes the field's text.
  void folderTitle();

  QCheckBox* writeCDTextsButton() const { return writeCDTexts_; }
  QCheckBox* applyDitherButton() const { return applyDither_; }
  QCheckBox* createFolderButton() const { return createFolder_; }
  QLineEdit* folderTitleField() const { return folderTitleField_; }
  QRadioButton* ISOLatinEncoder() const { return isoLatin_; }
  QRadioButton* MacRomanEncoder() const { return macRoman_; }

private:
  // The controls' first states.
  void viewDidLoad();

  std::string folderTitle_ = "Untitled DDP";
  QPointer<QCheckBox> writeCDTexts_;
  QPointer<QCheckBox> applyDither_;
  QPointer<QCheckBox> createFolder_;
  QPointer<QLineEdit> folderTitleField_;
  QPointer<QRadioButton> isoLatin_;
  QPointer<QRadioButton> macRoman_;
};

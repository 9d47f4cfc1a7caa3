#pragma once
// The options of an export as a DDP image set: the folder title, whether a
// folder of that title is made, whether CD-Text is written, whether the disc
// is dithered to 16 bits, and the text encoding (5 ISO Latin 1, 30 Mac Roman).
// Main thread only.

#include <cstdint>
#include <string>

#include <QWidget>

class XAudioCD_DDPExportCustomSettings : public QWidget {
public:
  explicit XAudioCD_DDPExportCustomSettings(QWidget* parent = nullptr);

  std::string folderTitleString() const { return folderTitle_; }
  void setFolderTitleString(const std::string& title) { folderTitle_ = title; }
  bool createFolder() const { return createFolder_; }
  bool writeCDTexts() const { return writeCDTexts_; }
  bool applyDither() const { return applyDither_; }
  int64_t stringEncoderID() const { return stringEncoderID_; }

private:
  std::string folderTitle_ = "Untitled DDP";
  bool createFolder_ = true;
  bool writeCDTexts_ = true;
  bool applyDither_ = true;
  int64_t stringEncoderID_ = 5;
};

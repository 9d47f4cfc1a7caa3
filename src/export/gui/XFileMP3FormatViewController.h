#pragma once
// The MP3 format panel: constant or variable bit rate, VBR quality, stereo
// or mono, bit rate and the encoder's quality, loaded from and stored as
// the process-wide encoder settings.

#include "export/gui/XFileFormatViewController.h"

class QPushButton;

class XFileMP3FormatViewController : public XFileFormatViewController {
public:
  // The bit-rate menu's rates in kbit/s, by index.
  static constexpr int kBitRates[] = {16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 256, 320};

  explicit XFileMP3FormatViewController(QWidget* parent = nullptr);

  void loadMP3Prms();
  void saveMP3Prms();
  // Stores the menus as the encoder settings, then commits like any panel.
  void commitTo(XExportAudioFileCustomViewController* settings) override;

  QComboBox* mp3TypeCntrl() const { return mp3TypeCntrl_; }
  QComboBox* mp3VBRQuality() const { return mp3VBRQuality_; }
  QComboBox* mp3MonoStereo() const { return mp3MonoStereo_; }
  QComboBox* mp3BitRate() const { return mp3BitRate_; }
  QComboBox* mp3EngineQuality() const { return mp3EngineQuality_; }

private:
  QComboBox* mp3TypeCntrl_ = nullptr;
  QComboBox* mp3VBRQuality_ = nullptr;
  QComboBox* mp3MonoStereo_ = nullptr;
  QComboBox* mp3BitRate_ = nullptr;
  QComboBox* mp3EngineQuality_ = nullptr;
  QPushButton* mp3SetDefaults_ = nullptr;
};

#pragma once
// The accessory of the export panels over the export settings: the file
// type menu, the format panel of the chosen type and the processing
// options (render through the insert effects, with a tail that may fade).
// Confirming writes the choices into the settings, which turn them into
// the export's type, description and record.

#include <QPointer>
#include <QWidget>

#include <array>
#include <cstdint>

#include "audiofile/XPhysicalAudioFile.h"
#include "platform/corefoundation/CfRef.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class XExportAudioFileCustomViewController;
class XExportSavePanel;
class XFileFormatViewController;

class XExportAudioFileCustomView : public QWidget {
public:
  enum ViewID { kPCMView = 0, kCAFView = 1, kMP3View = 2, kEmptyView = 3, kFLACView = 4 };

  explicit XExportAudioFileCustomView(XExportAudioFileCustomViewController* settings, QWidget* parent = nullptr);

  // The panel of the type, or -1 for a type without one.
  static int viewIDForType(uint32_t type);

  void setSourceAudioFile(XPhysicalAudioFile* file);
  void setDestAudioFileTypeID(uint32_t type);
  uint32_t destAudioFileTypeID() const noexcept { return destAudioFileTypeID_; }
  void setMultiMonoOnly(bool on);
  bool multiMonoOnly() const noexcept { return multiMonoOnly_; }
  void switchFileFormatView(int viewID);
  int currentViewID() const noexcept { return currentViewID_; }
  XFileFormatViewController* currentFileFormatViewController() const;
  XFileFormatViewController* fileFormatViewController(int viewID) const;
  void enableProcessingOptions(bool on);
  // The save panel whose name follows the type, and whose typed name's
  // extension chooses it.
  void setUsedInSavePanel(XExportSavePanel* panel);

  bool mustProcessInsertPlugins() const;
  bool processPluginsAddTail() const;
  bool processPluginsFadeOutOnTail() const;
  uint32_t processPluginsTailTime() const;

  void buildAudioFileFormatCntrlMenu();
  void updateAudioFileFormatCntrl();
  // The confirm step: the choices into the settings (the MP3 menus also
  // into the encoder settings), the type as the default of new panels.
  void okButton();

  QComboBox* audioFileFormatCntrl() const { return audioFileFormatCntrl_; }
  QCheckBox* processInsertPlugins() const { return processInsertPlugins_; }
  QCheckBox* processingAddTail() const { return processingAddTail_; }
  QLineEdit* processingTailTime() const { return processingTailTime_; }
  QCheckBox* processingFadeOnTail() const { return processingFadeOnTail_; }
  QComboBox* processingFadeType() const { return processingFadeType_; }

private:
  void build();

  Ref<XExportAudioFileCustomViewController> settings_;
  Ref<XPhysicalAudioFile> source_;
  uint32_t destAudioFileTypeID_ = 0;
  bool multiMonoOnly_ = false;
  int currentViewID_ = -1;
  QPointer<XExportSavePanel> savePanel_;

  std::array<XFileFormatViewController*, 5> panels_{};
  QStackedWidget* audioFilePrmsViewContainer_ = nullptr;
  QComboBox* audioFileFormatCntrl_ = nullptr;
  QGroupBox* processOptions_ = nullptr;
  QCheckBox* processInsertPlugins_ = nullptr;
  QCheckBox* processingAddTail_ = nullptr;
  QLineEdit* processingTailTime_ = nullptr;
  QCheckBox* processingFadeOnTail_ = nullptr;
  QComboBox* processingFadeType_ = nullptr;
  QLabel* processingText1_ = nullptr;
  QLabel* processingText2_ = nullptr;
  QCheckBox* saveOnlyMainChunks_ = nullptr;
};

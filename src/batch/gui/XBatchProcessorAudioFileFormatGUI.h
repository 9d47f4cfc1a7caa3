#pragma once
// The batch processor's destination type: the export type menu with its AAC
// entry, and below it the panel of the type shown (PCM, MP3, CAF or empty).
// A type chosen goes at once into the batch processor; the selector follows
// the batch processor's "kXBatchProcessorUpdateAudioFileSettings", a project
// restore and the restore message, and saves the MP3 choices when a run
// announces "kXBatchProcessorWillProcess".
//
// Main thread only; the batch processor is held weakly.

#include <QPointer>

#include <string_view>

#include "core/CXException.h"
#include "export/gui/XExportAsAudioFileGUI.h"
#include "platform/corefoundation/CfRef.h"

class XBatchProcessor;
class XBatchProcessorAudioFileCAFFormatGUI;
class XBatchProcessorAudioFileEmptyFormatGUI;
class XBatchProcessorAudioFileFormatViewController;
class XBatchProcessorAudioFileMP3FormatGUI;
class XBatchProcessorAudioFilePCMFormatGUI;
struct Notification;

class XBatchProcessorAudioFileFormatGUI : public XExportAsAudioFileGUI {
public:
  static constexpr const char kNibName[] = "XBatchProcessorAudioFileFormatGUI";

  explicit XBatchProcessorAudioFileFormatGUI(const Ref<XBatchProcessor>& batchProcessor = {},
                                             QWidget* parent = nullptr);
  ~XBatchProcessorAudioFileFormatGUI() override;

  Ref<XBatchProcessor> batchProcessor() const;
  void setBatchProcessor(const Ref<XBatchProcessor>& batchProcessor);
  void syncGUIToBatchProcessor();
  void switchFileFormatView(int viewID) override;
  void saveCurrentValues() override;

  void batchProcessorWillProcess(const Notification&) { saveCurrentValues(); }
  void batchProcessorUpdateAudioFileSettings(const Notification&) { syncGUIToBatchProcessor(); }
  void batchProcessorUpdateAfterProjectRestore(const Notification& note);
  // On "kXAudioGeneratorProjectRestored" refreshes; answers 0.
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms);

  int currentViewID() const { return currentViewID_; }
  XBatchProcessorAudioFileFormatViewController* panel(int viewID) const;
  XBatchProcessorAudioFilePCMFormatGUI* pcmAudioFileFormatGUI() const { return pcm_; }
  XBatchProcessorAudioFileCAFFormatGUI* cafAudioFileFormatGUI() const { return caf_; }
  XBatchProcessorAudioFileMP3FormatGUI* mp3AudioFileFormatGUI() const { return mp3_; }
  XBatchProcessorAudioFileEmptyFormatGUI* emptyAudioFileFormatGUI() const { return empty_; }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  QWidget* fullViewContainer2() const { return fullViewContainer2_; }

private:
  // The type menu's action: the type now shown goes to the batch processor.
  void storeShownType();

  class QVBoxLayout* panels_ = nullptr;
  WeakRef<XBatchProcessor> batchProcessor_;
  int currentViewID_ = -1;
  XBatchProcessorAudioFilePCMFormatGUI* pcm_ = nullptr;
  XBatchProcessorAudioFileCAFFormatGUI* caf_ = nullptr;
  XBatchProcessorAudioFileMP3FormatGUI* mp3_ = nullptr;
  XBatchProcessorAudioFileEmptyFormatGUI* empty_ = nullptr;
  QPointer<QWidget> fullViewContainer_, fullViewContainer2_;
};

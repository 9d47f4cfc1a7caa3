#pragma once
// The settings of one slot of the batch processor's function chain: the
// function's ID and title, its fields with their undoable setters, its part
// of the slot's restore dictionary and the entry a batch run calls for each
// working file. This base is the "None" function; the function classes
// derive from it (XBatchProcessorLevelFuncPrms.h, XBatchProcessorTimeFuncPrms.h).

#include <cstdint>
#include <string_view>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"

class XBatchProcessor;
class XEditablePhysicalAudioFile;
class XExtAFPhysicalFile;
class XPhysicalAudioFile;

class XBatchProcessorFuncPrms : public CfObject, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XBatchProcessorFuncPrms";
  static constexpr int64_t kNoIndex = INT64_MAX;

  // init: ID -1, "None", held by the batch processor (weakly).
  explicit XBatchProcessorFuncPrms(XBatchProcessor* batchProcessor);
  // The object of the ID's class; a plain "None" object for an ID outside
  // the table (13 included). Answers whether the function has a step editor.
  static Ref<XBatchProcessorFuncPrms> make(int64_t funcID, XBatchProcessor* batchProcessor, bool* hasFuncEditor);

  int64_t funcID() const noexcept { return funcID_; }
  void setFuncID(int64_t id) noexcept { funcID_ = id; }
  Ref<CfString> funcTitle() const { return funcTitle_; }
  void setFuncTitle(const Ref<CfString>& title);
  Ref<XBatchProcessor> batchProcessor() const;
  virtual float sampleRate() const { return sampleRate_; }
  virtual void setSampleRate(float rate) { sampleRate_ = rate; }

  // The position of this object's slot in the chain; kNoIndex outside one.
  int64_t funcPrmsBatchProcessorIndex() const;
  // Records a slot undo step under the localised text before a change.
  void prepareFuncPrmUndo(std::string_view undoText);

  // The run's entry for one working file; NO on failure.
  bool process(XEditablePhysicalAudioFile* workingFile, Ref<XError>* error);
  virtual bool processSelf(XEditablePhysicalAudioFile* workingFile, Ref<XError>* error);
  // A failed processing step: reported under "processSelf", the error
  // filled with the code and the localised text; answers NO.
  static bool stepFailed(Ref<XError>* error, OSStatus code, const char* text);
  // A new temporary CAF file for a step's output (24-bit, or 32-bit float
  // when the settings ask for it); null when it cannot be made.
  Ref<XExtAFPhysicalFile> prepareAudioFileForProcessing(uint32_t numOfChannels, uint32_t sampleRate);
  // The same samples held in memory for a step that writes about
  // `expectedFrames` frames, while the memory files' budget has room; else
  // the temporary file.
  Ref<XPhysicalAudioFile> prepareAudioFileForProcessing(uint32_t numOfChannels, uint32_t sampleRate,
                                                        uint64_t expectedFrames);
  virtual bool canRenderOffLine() const { return true; }
  // Releases what the object owns beyond its fields (the plug-in chain).
  virtual void dispose() {}

  // Entry "XBatchProcessorFuncPrms" of the slot's dictionary.
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;
  // The function's own keys. Reading checks every value before it stores
  // any (a damaged value throws 'iErr') and clamps to the editor's range.
  virtual bool prepareProjectRestoreSelf(CfDictionary& dict);
  virtual bool projectRestoreSelf(const CfDictionary& dict);

protected:
  ~XBatchProcessorFuncPrms() override = default;
  void setFunction(int64_t id, const char* title);
  // Has the batch processor broadcast the change message with the index.
  void announce(std::string_view message);
  // A setter's steps: the undo step, the value, the change message (none
  // when empty).
  template <class T>
  void changeField(T& field, T value, std::string_view undoText, std::string_view message) {
    prepareFuncPrmUndo(undoText);
    field = value;
    if (!message.empty()) announce(message);
  }
  // Checked reads of a restore value, clamped to [lo, hi]; an absent key
  // answers the current value, a damaged one throws 'iErr'.
  static double readReal(const CfDictionary& d, std::string_view key, double lo, double hi, double current);
  static uint64_t readUnsigned(const CfDictionary& d, std::string_view key, uint64_t hi, uint64_t current);
  static int64_t readSigned(const CfDictionary& d, std::string_view key, int64_t current);
  static bool readFlag(const CfDictionary& d, std::string_view key, bool current);

private:
  WeakRef<XBatchProcessor> batchProcessor_;
  float sampleRate_ = 0;
  int64_t funcID_ = -1;
  Ref<CfString> funcTitle_;
};

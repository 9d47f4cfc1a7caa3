#pragma once
// The file open panel the documents list runs over the project window: it
// lets the person choose audio files and answers, once, with the response
// (1 OK, 0 Cancel) and the chosen files in the panel's order. The shell
// issue installs the panel; tests script it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

#include "audiofile/XAudioFilePrms.h"

class XAudioDocsListOpenPanel {
public:
  struct Options {
    bool canChooseDirectories = false;
    bool allowsMultipleSelection = true;
    std::string message;
  };
  using Completion = std::function<void(int64_t response, const std::vector<Ref<CfURL>>& urls)>;

  // The completion of a headerless-data import: the record of the panel's
  // import settings is read while it runs (once per chosen file).
  using BinaryPrmsReader = std::function<Ref<XAudioFilePrms>()>;
  using BinaryImportCompletion =
      std::function<void(int64_t response, const std::vector<Ref<CfURL>>& urls, const BinaryPrmsReader& prms)>;

  virtual ~XAudioDocsListOpenPanel() = default;
  // Window-modal; the completion runs on the main thread when it ends.
  virtual void beginSheet(const Options& options, Completion completion) = 0;
  // The panel with the import settings of headerless sample data as its
  // accessory, which keep their values from one import to the next. A
  // panel without them answers Cancel.
  virtual void beginBinaryImportSheet(const Options& options, BinaryImportCompletion completion) {
    (void)options;
    if (completion) completion(0, {}, [] { return Ref<XAudioFilePrms>(); });
  }
};

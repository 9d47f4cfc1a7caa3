#pragma once
// The project's list of documents as its sound sources see it: whether a
// mixer strip is soloed (read on the audio I/O thread), the renaming of a
// source's item, the audio-file items with their names and source URLs, the
// test whether a URL lies inside the project package, and the hand-offs of
// a file to the audio-CD layout and the batch processor.
//
// Main thread only, except hasAStripSoloON.

#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/CXException.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"

class XAudioCDTextRecord;
class XAudioFileEditor;
class XAudioDocsListAudioFileItem;
class XAudioGenerator;
class XAudioSelection;

inline constexpr const char kXAudioDocsListControllerRenameItem[] = "kXAudioDocsListControllerRenameItem";
inline constexpr const char kXAudioDocsListControllerReplaceProjectAudioFile[] =
    "kXAudioDocsListControllerReplaceProjectAudioFile";

class XAudioDocsListController : public CfObject {
public:
  XAudioDocsListController();

  // Lock-free: the second pass of every source reads it.
  bool hasAStripSoloON() const noexcept { return stripSoloON_.load(std::memory_order_relaxed); }
  // The mixer reports its solo state here whenever a strip's solo changes.
  void setHasAStripSoloON(bool on) noexcept { stripSoloON_.store(on, std::memory_order_relaxed); }

  // Renames the source's item; false when the list refuses the name (an
  // empty one).
  virtual bool renameItemByAudioGenerator(XAudioGenerator* source, const Ref<CfString>& newName);

  // ---- Audio-file items ----
  void addAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item);
  void removeAudioFileItem(const XAudioDocsListAudioFileItem* item);
  // Renames the item and posts "kXAudioDocsListControllerRenameItem".
  void renameAudioFileItem(const Ref<XAudioDocsListAudioFileItem>& item, const Ref<CfString>& name);
  // Points the item at another file and posts
  // "kXAudioDocsListControllerReplaceProjectAudioFile".
  void replaceProjectAudioFile(const Ref<XAudioDocsListAudioFileItem>& item, const Ref<CfURL>& url);
  // The item whose present URL is the given one, or null.
  Ref<XAudioDocsListAudioFileItem> audioFileItemByImportedURL(const CfURL* url) const;
  Ref<CfString> audioFileItemNameByURL(const CfURL* url) const;
  // The URL the item at that present URL was imported from, or null.
  Ref<CfURL> sourceAudioFileURLByCurrentURL(const CfURL* url) const;

  // The project package; null outside a saved project.
  Ref<CfURL> projectBundleURL() const { return projectBundleURL_; }
  void setProjectBundleURL(const Ref<CfURL>& url) { projectBundleURL_ = url; }
  // Whether the URL lies inside the package, after resolving "." and "..".
  bool isSourceAudioFileURLIntoProjectBundle(const CfURL* url) const;

  // ---- Hand-offs to other modules ----
  // Until the project holds an audio-CD layout or a batch processor these
  // report that the module is missing and answer 'nilP'.
  virtual OSStatus loadAudioFileIntoAudioCDLayoutByURL(const CfURL* url, bool stop, int64_t index, int64_t preGap,
                                                       const XAudioSelection* selection,
                                                       const XAudioCDTextRecord* cdTextRecord);
  virtual OSStatus audioFileMarkersToAudioCDLayout(const CfURL* url);
  virtual OSStatus audioFileRegionsToAudioCDLayout(const CfURL* url);
  virtual OSStatus loadAudioFileIntoBatchProcessorByURL(const CfURL* url, bool stop, int64_t index,
                                                        const XAudioSelection* selection);
  virtual OSStatus audioFileMarkersToBatchProcessor(const CfURL* url);
  virtual OSStatus audioFileRegionsToBatchProcessor(const CfURL* url);

  // ---- The audio editor ----
  // The project's editor model, made on first use with 2 channels and the
  // default number of effect slots, owned by this list.
  Ref<XAudioFileEditor> audioFileEditor();
  void setAudioFileEditor(const Ref<XAudioFileEditor>& editor);
  // The present URL of the audio-file item of that name, or null.
  Ref<CfURL> audioFileURLByFileName(const Ref<CfString>& name) const;
  // The URL of the project's copy of the file: an item's file is already
  // the project's; null when the file cannot be read.
  Ref<CfURL> importAudioFileIntoProject(const CfURL* url);
  OSStatus loadAudioFileIntoAudioEditorByURL(const Ref<CfURL>& url);
  // The project closes: the editor stops every file and lets them go.
  void closeAudioFileEditor();

protected:
  ~XAudioDocsListController() override;

private:
  Ref<XAudioFileEditor> audioFileEditor_;
  std::atomic<bool> stripSoloON_{false};
  std::vector<Ref<XAudioDocsListAudioFileItem>> audioFileItems_;
  Ref<CfURL> projectBundleURL_;
};

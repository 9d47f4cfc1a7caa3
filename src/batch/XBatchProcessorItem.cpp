/*
 * Keeps one row's link to an audio file, together with the facts read from that file and the range
 * to process. Setting the URL runs updateData, which finds the file through the batch processor's
 * documents list and factory, refills the facts and then pulls the selection back inside the file.
 * The row is also the selection's delegate and gives it the file's length as upper limit. For
 * saving, the row fills a nested dictionary with its name, URL text, length flag and selection; a
 * restore reads the values, stores them and refreshes the facts.
 */
#include "batch/XBatchProcessorItem.h"

#include <cmath>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "audiofile/XUndoStateValues.h"
#include "batch/XBatchProcessor.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfNumber.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"

namespace {

constexpr const char kNameKey[] = "itemName";
constexpr const char kURLKey[] = "itemURL";
constexpr const char kUseAllKey[] = "useAllFileLength";

}  // namespace

// The link is weak, so the result is null once the batch processor is gone; updateData tests for
// that.
Ref<XBatchProcessor> XBatchProcessorItem::batchProcessor() const { return batchProcessor_.lock(); }

Ref<XBatchProcessorItem> XBatchProcessorItem::initByURL(XBatchProcessor* batchProcessor, const Ref<CfURL>& url,
                                                        const Ref<CfString>& name, const XAudioSelection* selection) {
  Ref<XBatchProcessorItem> item = makeRef<XBatchProcessorItem>();
  // The order matters: setItemURL looks the file up through batchProcessor_, and the whole-file
  // selection below needs the frame count which that lookup stores.
  item->batchProcessor_ = WeakRef<XBatchProcessor>(batchProcessor);
  item->setItemURL(url);
  item->setItemName(name ? name : CfString::fromUTF8("Untitled"));
  item->itemProcessed_ = false;
  if (selection) {
    // The row works on a copy, so changes to its range leave the caller's selection alone.
    item->itemAudioSelection_ = selection->copy();
    item->useAllFileLength_ = false;
  } else {
    item->itemAudioSelection_ =
        makeRef<XAudioSelection>(-1, 0, static_cast<uint64_t>(std::max<int64_t>(item->itemNumOfFrames_, 0)));
    item->useAllFileLength_ = true;
  }
  item->itemAudioSelection_->setAudioSelectionDelegate(CfRef::retain(item.get()));
  item->itemIsSelected_ = false;
  return item;
}

void XBatchProcessorItem::setItemName(const Ref<CfString>& name) {
  // The text goes into a new string, so a later change to the caller's object does not reach the
  // row.
  itemName_ = name ? CfString::fromUTF16(name->utf16()) : Ref<CfString>();
}

void XBatchProcessorItem::setItemURL(const Ref<CfURL>& url) {
  itemURL_ = url;
  updateData();
}

void XBatchProcessorItem::setDefaultFacts() {
  itemFormat_ = CfString::fromUTF8("");
  itemNumOfBits_ = 16;
  itemSampleRate_ = 44100;
  itemNumOfChannels_ = 2;
  itemNumOfFrames_ = 0;
}

bool XBatchProcessorItem::updateData() {
  // Defaults go in first, so a file that cannot be found leaves 16 bits, 44100 Hz, 2 channels and
  // 0 frames instead of the previous file's facts.
  setDefaultFacts();
  Ref<XBatchProcessor> b = batchProcessor();
  Ref<CfURL> url = itemURL_;
  Ref<XAudioDocsListController> list = b ? b->docsListController() : Ref<XAudioDocsListController>();
  // The list may hold a different current URL for the file. It is used for this lookup, while
  // itemURL_ stays as set.
  if (list && url)
    if (Ref<XAudioDocsListAudioFileItem> item = list->audioFileItemByURL(url.get()))
      if (Ref<CfURL> current = item->currentURL()) url = current;
  if (!url) {
    if (itemAudioSelection_) itemAudioSelection_->set(-1, 0, 0);
    return false;
  }
  Ref<XAudioFileFactory> factory;
  // A row with a batch processor uses that one's factory, even a null one; the current project is
  // asked just when there is no batch processor.
  if (b)
    factory = b->projectFactory();
  else if (Ref<XAudioProjectDocument> project = XAudioProjectDocument::currentAudioProject())
    factory = project->audioFileFactory();
  if (factory) {
    if (Ref<XPhysicalAudioFile> file = factory->searchForPhysicalFile(url.get())) {
      itemFormat_ = CfString::fromUTF8(XAudioFileFactory::audioFileTypeToFileFormat(file->audioFileType()));
      itemNumOfBits_ = file->numOfBitsPerSample();
      itemSampleRate_ = static_cast<int64_t>(std::trunc(file->sampleRate()));
      itemNumOfChannels_ = file->numOfChannels();
      itemNumOfFrames_ = static_cast<int64_t>(file->numOfFrames());
    } else {
      std::string format;
      int32_t bits = 0;
      int64_t rate = 0;
      uint32_t channels = 0;
      uint64_t frames = 0;
      // The results go into locals, so a failed query cannot leave half-filled facts: the defaults
      // stay, and the method still returns true.
      if (factory->audioFileInfoFormat(url.get(), &format, &bits, &rate, &channels, &frames)) {
        itemFormat_ = CfString::fromUTF8(format);
        itemNumOfBits_ = bits;
        itemSampleRate_ = rate;
        itemNumOfChannels_ = channels;
        itemNumOfFrames_ = static_cast<int64_t>(frames);
      }
    }
  }
  updateAudioSelection();
  return true;
}

void XBatchProcessorItem::updateAudioSelection() {
  if (useAllFileLength_ || !itemAudioSelection_) return;
  const uint64_t frames = static_cast<uint64_t>(std::max<int64_t>(itemNumOfFrames_, 0));
  XAudioSelection& s = *itemAudioSelection_;
  if (s.start() > frames) {
    s.setStart(frames);
  } else if (s.end() > frames) {
    // With 1000 frames, a range from 800 with length 400 ends at 1200, so its length becomes 200.
    s.setLength(frames - s.start());
  }
}

void XBatchProcessorItem::setUseAllFileLength(bool v) {
  // The flag is stored first because updateAudioSelection does nothing while it is set. Turning it
  // on leaves the stored range alone; turning it off checks that range against the file.
  useAllFileLength_ = v;
  updateAudioSelection();
}

uint64_t XBatchProcessorItem::audioSelectionMaxValue(const XAudioSelection&) {
  // A negative count cast to unsigned would become a huge limit, so it is raised to 0 first.
  return static_cast<uint64_t>(std::max<int64_t>(itemNumOfFrames_, 0));
}

// ---------------------------------------------------------------------------
// Restore dictionary

bool XBatchProcessorItem::prepareCommonRestore(CfDictionary& dict, Ref<XError>* error, const CfDictionary*) {
  OSStatus code = 0;
  try {
    dict.setObject(kNameKey, itemName_ ? itemName_ : CfString::fromUTF8(""));
    // The URL's text: the entry goes into keyed archives, which hold values.
    if (itemURL_) dict.setObject(kURLKey, CfString::fromUTF8(itemURL_->absoluteString()));
    dict.setObject(kUseAllKey, CfNumber::fromInt64(useAllFileLength_ ? 1 : 0, CfNumberType::SInt8));
    // The selection adds its entry to the same dictionary. If there is no selection, or it returns
    // false, the method fails with code 0, as no exception supplied one.
    if (itemAudioSelection_ && itemAudioSelection_->prepareProjectRestore(dict, nullptr)) return true;
  } catch (const CXException& e) {
    code = e.GetCode();
    ReportError("prepareCommonRestore - 1", code);
  }
  xundostate::fail(error, code, "XBatchProcessorItem - Sorry, an internal error happened");
  return false;
}

bool XBatchProcessorItem::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  try {
    // The entry is filled apart and added on success, so a failure leaves no partial entry in the
    // caller's dictionary.
    Ref<CfDictionary> mine = CfDictionary::make(true);
    if (prepareCommonRestore(*mine, nullptr, nullptr)) {
      dict.setObject(kClassName, mine);
      return true;
    }
    xundostate::fail(error, 0, "XBatchProcessorItem - Unknown Error");
  } catch (const CXException& e) {
    ReportError("prepareProjectRestore", e.GetCode());
    xundostate::fail(error, e.GetCode(), "XBatchProcessorItem - Unknown Error");
  }
  return false;
}

bool XBatchProcessorItem::doCommonRestore(const CfDictionary& dict, Ref<XError>* error, const CfDictionary*) {
  OSStatus code = 0;
  try {
    // Every value is read and checked before any is stored.
    Ref<CfString> name = xundostate::text(dict, kNameKey);
    const bool useAll = xundostate::boolean(dict, kUseAllKey);
    Ref<XAudioSelection> read = makeRef<XAudioSelection>();
    ThrowIf(!read->projectRestore(dict, nullptr), kCXErrIErr);
    if (name) setItemName(name);
    if (!itemAudioSelection_) {
      itemAudioSelection_ = makeRef<XAudioSelection>();
      itemAudioSelection_->setAudioSelectionDelegate(CfRef::retain(this));
    }
    // Through the setters, so the row's cap applies to what was read.
    itemAudioSelection_->set(read->channelCode(), read->start(), read->length());
    useAllFileLength_ = useAll;
    // The flag must already be stored, because the selection check inside updateData depends on
    // it. The call returns false for a row without a URL, so the URL has to be set before a
    // restore.
    if (updateData()) return true;
  } catch (const CXException& e) {
    code = e.GetCode();
    ReportError("doCommonRestore - 1", code);
  }
  xundostate::fail(error, code, xundostate::kUnknownError);
  return false;
}

bool XBatchProcessorItem::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  const CfDictionary* mine = nullptr;
  try {
    // A lookup that throws leaves `mine` null and is handled like an absent entry.
    mine = xundostate::entry(dict, kClassName);
  } catch (const CXException&) {}
  if (!mine) {
    ReportError("projectRestore", kCXErrIErr);
    return false;
  }
  return doCommonRestore(*mine, error, nullptr);
}

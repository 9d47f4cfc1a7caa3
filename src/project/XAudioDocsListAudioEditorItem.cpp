/*
 * Ties an audio file editor to a documents list item and archives the two together. The item's
 * sound source is not stored but asked from the editor on each call, so it follows the editor's
 * current player. Decoding replaces an unusable editor with a new one, but gives up on the whole
 * item when the unarchiver itself has failed.
 */
#include "project/XAudioDocsListAudioEditorItem.h"

#include <mutex>

#include "core/XAppGlobals.h"
#include "platform/foundation/ArchiveCoding.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

constexpr uint32_t kMaxNumOfSendEfx = 64;

}  // namespace

XAudioDocsListAudioEditorItem::XAudioDocsListAudioEditorItem(const std::string& name)
    : XAudioDocsListItem(name), audioFileEditor_(makeRef<XAudioFileEditor>(2, XAppGlobals::defaultNumOfEffxSlots())) {}

XAudioDocsListAudioEditorItem::XAudioDocsListAudioEditorItem(const Ref<XAudioFileEditor>& editor)
    : XAudioDocsListItem("AudioEditor"), audioFileEditor_(editor) {}

XAudioDocsListAudioEditorItem::~XAudioDocsListAudioEditorItem() = default;

Ref<XAudioFileEditor> XAudioDocsListAudioEditorItem::audioFileEditor() const { return audioFileEditor_; }

void XAudioDocsListAudioEditorItem::setAudioFileEditor(const Ref<XAudioFileEditor>& editor) {
  audioFileEditor_ = editor;
}

Ref<XAudioGenerator> XAudioDocsListAudioEditorItem::audioGenerator() const {
  // The editor can be null, because setAudioFileEditor and the adopting constructor take what they
  // are given.
  if (!audioFileEditor_) return {};
  return audioFileEditor_->currentAudioFilePlayer();
}

void XAudioDocsListAudioEditorItem::encodeWithCoder(KeyedArchiver& coder) const {
  XOutlineViewListItem::encodeWithCoder(coder);
  coder.encodeObject("audioFileEditor", audioFileEditor_);
}

Ref<XAudioDocsListAudioEditorItem> XAudioDocsListAudioEditorItem::initWithCoder(KeyedUnarchiver& coder) {
  // The default constructor leaves the editor null, so no editor is built only to be replaced by
  // the decoded one.
  Ref<XAudioDocsListAudioEditorItem> item =
      Ref<XAudioDocsListAudioEditorItem>::adopt(new XAudioDocsListAudioEditorItem);
  item->decodeFromCoder(coder);
  if (coder.containsObjectForKey("audioFileEditor")) {
    item->audioFileEditor_ = refCast<XAudioFileEditor>(coder.decodeObject("audioFileEditor"));
    if (coder.failed()) return {};
  }
  // A wrong-typed, missing or absurdly sized editor counts as missing: the
  // item makes its own.
  const Ref<XAudioFileEditor>& e = item->audioFileEditor_;
  // Both limits are inclusive: an editor with 64 send effects is kept, one with 65 is dropped and
  // replaced below.
  if (e && (e->numOfChannels() > XAudioGenerator::kMaxNumOfChannels || e->numOfSendEfx() > kMaxNumOfSendEfx))
    item->audioFileEditor_ = {};
  if (!item->audioFileEditor_)
    item->audioFileEditor_ = makeRef<XAudioFileEditor>(2, XAppGlobals::defaultNumOfEffxSlots());
  return item;
}

void XAudioDocsListAudioEditorItem::registerArchiveClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The editor is archived inside the item, so its class is registered along with the item's for
    // decoding to find it.
    XAudioFileEditor::registerArchiveClass();
    ArchiveClassRegistry::registerClass(kClassName, [](KeyedUnarchiver& c) -> CfRef { return initWithCoder(c); });
  });
}

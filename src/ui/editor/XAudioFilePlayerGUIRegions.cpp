// The region outline of the file-player GUI: its items follow the player's
// region list, and the cells' edits become player operations with undo
// steps. Typed times are read by the x-axis unit before the step is taken.
#include <QTreeView>
#include <algorithm>

#include "audiofile/XAudioRegion.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "players/XAudioFilePlayer.h"
#include "ui/editor/XAudioFilePlayerGUI.h"
#include "ui/editor/XAudioFilePlayerGUIRegionLengthItem.h"
#include "ui/editor/XAudioFilePlayerGUIRegionMarkerItem.h"

namespace {

// Builds one root row with its start, end and length children. All four carry the region's ID, so
// an edit in any of them can be traced to its region. A region "Verse" gets "Verse - Start",
// "Verse - End" and "Verse - Length"; without a name the root is empty and the children keep only
// the suffix.
Ref<XAudioFilePlayerGUIRegionRootItem> rootItemOf(const XAudioRegion& region) {
  const std::string name = region.regionName() ? region.regionName()->toUTF8() : std::string();
  auto root = makeRef<XAudioFilePlayerGUIRegionRootItem>(name, region.regionID());
  root->addChild(makeRef<XAudioFilePlayerGUIRegionMarkerItem>(name + " - Start", region.regionID(), 0));
  root->addChild(makeRef<XAudioFilePlayerGUIRegionMarkerItem>(name + " - End", region.regionID(), 1));
  root->addChild(makeRef<XAudioFilePlayerGUIRegionLengthItem>(name + " - Length", region.regionID()));
  return root;
}

}  // namespace

// Rebuilds all rows from the player's list. Without a transport user or a list the outline is
// emptied. List entries that are not regions are skipped.
void XAudioFilePlayerGUI::updateAudioRegionsList() {
  if (!regionsModel_) return;
  std::vector<Ref<XAudioFilePlayerGUIRegionRootItem>> items;
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (Ref<CfArray> list = t ? t->audioFileRegionsList() : Ref<CfArray>())
    for (size_t i = 0; i < list->count(); ++i)
      if (auto* r = dynamic_cast<XAudioRegion*>(list->objectAt(i))) items.push_back(rootItemOf(*r));
  regionsModel_->resetItems(std::move(items));
  // The rows have just been replaced, so they are expanded again to show the times; this has to
  // follow resetItems.
  if (regionsTableView_) regionsTableView_->expandAll();
}

// Adds one region without rebuilding the others, so their expanded or collapsed state is left
// alone. The new item is the last root row, which is why rowCount() - 1 is the one expanded.
void XAudioFilePlayerGUI::addAudioFileRegionOnTableView(const XAudioRegion* region) {
  if (!region || !regionsModel_) return;
  regionsModel_->appendItem(rootItemOf(*region));
  if (regionsTableView_) regionsTableView_->expand(regionsModel_->index(regionsModel_->rowCount() - 1, 0));
}

void XAudioFilePlayerGUI::removeAudioFileRegionOnTableView(const XAudioRegion* region) {
  if (region && regionsModel_) regionsModel_->removeItem(region->regionID());
}

// Builds no items; updateAudioRegionsList is the method that reads the player's list again.
void XAudioFilePlayerGUI::reloadAudioRegionsArray() {
  if (regionsModel_) regionsModel_->reloadRows();
}

int XAudioFilePlayerGUI::outlineViewHeightOfRowByItem(const CfObject* item) const {
  // Root rows are taller than child rows by a fixed extra. A null item counts as a child row.
  const bool root = dynamic_cast<const XOutlineViewRootItem*>(item) != nullptr;
  return kRegionsOutlineRowHeight + (root ? kRegionsRootRowExtraHeight : 0);
}

void XAudioFilePlayerGUI::removeAudioFileRegion(uint64_t regionID) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoNamed("Remove Region");
  t->removeAudioFileRegionByID(regionID);
}

void XAudioFilePlayerGUI::audioFileRegionHide(uint64_t regionID, bool hide) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoNamed("Hide/Show Region");
  t->setAudioFileRegionHidden(regionID, hide);
}

void XAudioFilePlayerGUI::audioFileRegionRename(uint64_t regionID, const QString& name) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  undoNamed("Rename Region");
  t->renameAudioFileRegion(regionID, CfString::fromUTF8(name.toStdString()));
}

void XAudioFilePlayerGUI::audioFileRegionSetStart(uint64_t regionID, const QString& text) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  const uint64_t frames = framesFromTypedText(text);
  undoNamed("Set Region Start");
  t->setAudioFileRegionStart(regionID, frames);
}

void XAudioFilePlayerGUI::audioFileRegionSetEnd(uint64_t regionID, const QString& text) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  const uint64_t frames = framesFromTypedText(text);
  undoNamed("Set Region End");
  t->setAudioFileRegionEnd(regionID, frames);
}

// Limits the typed length to what is left of the file after the region's start. With 10000 frames
// and a start of 8000, a typed 5000 becomes 2000. If the ID matches no region, the typed length
// goes to the player unchanged.
void XAudioFilePlayerGUI::audioFileRegionSetLength(uint64_t regionID, const QString& text) {
  Ref<XAudioTransportUser> t = audioTransportUser();
  if (!t) return;
  uint64_t frames = framesFromTypedText(text);
  // The player takes any length; a region never reaches past the file.
  if (Ref<XAudioRegion> r = t->audioFileRegionByID(regionID)) {
    const uint64_t n = t->numOfFrames();
    // The test guards the unsigned subtraction: a start at or past the file's end gives length 0
    // instead of a wrapped, huge value.
    frames = std::min(frames, r->start() < n ? n - r->start() : 0);
  }
  undoNamed("Set Region Length");
  t->setAudioFileRegionLength(regionID, frames);
}

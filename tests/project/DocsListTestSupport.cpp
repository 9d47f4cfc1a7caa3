/*
 * Builds the project that the documents-list tests work on and offers helpers to fill and inspect
 * it. The fixture creates the folders, points a document at them and makes it current, then
 * optionally attaches a fresh list; its destructor disposes the list before the current project is
 * cleared. The other functions make sound files with sox, shorten paths for display, swap in a
 * recording CD layout and compare a stored overview with a rebuilt one.
 */
#include "DocsListTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XAudioFileOverview.h"
#include "audiofile/XExtAFPhysicalFile.h"
#include "audiofile/XFile.h"
#include "audiofile/XPhysicalAudioFile.h"

#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/TempDir.h"

namespace brevtest {

// Counts rows as if every root were expanded: with two children under the first root, the second
// root is row 3. An item not in the list gives -1.
int64_t ScriptedOutline::rowForItem(const CfObject* item) const {
  int64_t row = 0;
  for (const auto& root : list->items()) {
    if (root.get() == item) return row;
    ++row;
    for (const auto& c : root->children()) {
      if (c.get() == item) return row;
      ++row;
    }
  }
  return -1;
}

bool ScriptedOutline::isRowSelected(int64_t row) const {
  return std::find(selected.begin(), selected.end(), row) != selected.end();
}

DocsListProject::DocsListProject(const std::string& folder, bool makeList) {
  document = makeRef<XAudioProjectDocument>();
  // Needs the document made just above, since it sets that document's URLs.
  movePackageTo(folder + "/Song.brevproject");
  XAudioProjectDocument::setCurrentAudioProject(document);
  if (makeList) {
    list = makeRef<XAudioDocsListController>();
    document->setDocsListController(list);
  }
}

DocsListProject::~DocsListProject() {
  if (list) list->dispose();
  XAudioProjectDocument::setCurrentAudioProject({});
}

// Moves nothing on disk: it creates the AudioFiles folder if absent and repoints the fixture's
// paths and the document's URLs.
void DocsListProject::movePackageTo(const std::string& newPackage) {
  package = newPackage;
  audioFiles = package + "/AudioFiles";
  std::filesystem::create_directories(audioFiles);
  document->setFileURL(CfURL::fromFilePath(package, true));
  document->setAudioFilesFolderURL(CfURL::fromFilePath(audioFiles, true));
}

// The path stands between single quotes in a shell command, so it may contain spaces but no single
// quote.
bool makeSoxFile(const std::string& path, double seconds) {
  return RunCommand("sox -n -r 44100 -c 2 -b 16 '" + path + "' synth " + std::to_string(seconds) +
                    " sine 440 2>/dev/null") == 0;
}

Ref<CfURL> fileURL(const std::string& path) { return CfURL::fromFilePath(path); }

std::string shownInPackage(const Ref<CfURL>& url, const std::string& package) {
  if (!url) return "(none)";
  std::string p = url->path();
  // Searching backwards from position 0 can match only at the start, so a package path found later
  // in the string is left alone.
  if (p.rfind(package, 0) == 0) p = "<package>" + p.substr(package.size());
  return p;
}

// The list must already have a root of type 5, whose children are all replaced. The local
// reference ends on return, so the raw pointer is good only while the list's side still holds the
// layout.
RecordingLayout* installRecordingLayout(XAudioDocsListController& list) {
  auto layout = makeRef<RecordingLayout>();
  Ref<XOutlineViewRootItem> root = list.rootItemByType(5);
  while (!root->children().empty()) root->removeChild(root->children().front().get());
  root->addChild(makeRef<XAudioDocsListAudioCDLayoutItem>(Ref<XAudioCDLayout>(layout)));
  layout->setDocsListController(Ref<XAudioDocsListController>::retain(&list));
  return layout.get();
}

// Once the copy is open, the first difference found is kept and the later checks are skipped, so
// control still reaches the dispose at the end.
std::string overviewDiffersFromRebuild(XAudioFileFactory& factory, const CfURL* copy) {
  Ref<XPhysicalAudioFile> shown = factory.searchForPhysicalFile(copy);
  Ref<XAudioFileOverview> made = shown ? shown->audioFileOverview() : Ref<XAudioFileOverview>();
  if (!made) return "the copy has no overview";
  if (made->shouldRebuildOverviews()) return "the overview is not built";
  Ref<XExtAFPhysicalFile> again = XExtAFPhysicalFile::physicalFileByURL(copy, 1);
  if (!again) return "the copy does not open";
  Ref<XAudioFileOverview> rebuilt = makeRef<XAudioFileOverview>(again.get(), nullptr);
  std::string differs;
  auto bytesOf = [](XFile* f) {
    std::ifstream in(f->fullPathName(), std::ios::binary);
    return std::vector<char>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const size_t n = rebuilt->overviewFiles()->count();
  // A differing count also stops the loop below, so neither list is indexed past its end.
  if (made->overviewFiles()->count() != n) differs = "another number of step files";
  for (size_t i = 0; differs.empty() && i < n; ++i) {
    auto* m = dynamic_cast<XFile*>(made->overviewFiles()->objectAt(i));
    auto* r = dynamic_cast<XFile*>(rebuilt->overviewFiles()->objectAt(i));
    if (!m || !r || bytesOf(m) != bytesOf(r)) differs = "step file " + std::to_string(i);
  }
  XOverviewBuffer& a = *made->mRAMOverviewBuffer();
  XOverviewBuffer& b = *rebuilt->mRAMOverviewBuffer();
  // Equal lengths and buffer counts are established first, because the loop below reads both sides
  // using the sizes of a.
  if (differs.empty() && (a.bufferLength() != b.bufferLength() || a.numOfBuffers() != b.numOfBuffers()))
    differs = "another number of RAM points";
  for (uint32_t i = 0; differs.empty() && i < a.numOfBuffers(); ++i)
    if (!std::equal(a.bufferArray()[i], a.bufferArray()[i] + a.bufferLength(), b.bufferArray()[i]))
      differs = "RAM points " + std::to_string(i);
  again->dispose();
  return differs;
}

}  // namespace brevtest

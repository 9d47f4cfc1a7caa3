/*
 * Builds the shared fixture of the project-entry harnesses and rewrites their decoded input to fit
 * it. The project and the documents list are each made once per process and reused, so what one
 * input changes in them can carry over to the next. The project comes first, since the list is
 * attached to it and then imports the generated WAVE file.
 */
#include "fuzz/FuzzProjectEntrySupport.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "fuzz/FuzzHarnesses.h"
#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioProjectDocument.h"

namespace fs = std::filesystem;

namespace {

// Low byte first, as RIFF wants: 44100, or 0xAC44, goes out as 44 and then AC.
void put16(std::ofstream& out, uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, uint32_t v) {
  put16(out, uint16_t(v & 0xffff));
  put16(out, uint16_t(v >> 16));
}

// A plain WAVE file: a quiet saw, so that every block reads as audio.
void writeWave(const fs::path& path, uint32_t frames) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write("RIFF", 4);
  // The RIFF size counts all but the first 8 bytes: 4410 frames give 17640 data bytes and 17676
  // here.
  put32(out, 36 + frames * 4);
  out.write("WAVEfmt ", 8);
  put32(out, 16);
  put16(out, 1);
  put16(out, 2);
  put32(out, 44100);
  put32(out, 44100 * 4);
  put16(out, 4);
  put16(out, 16);
  out.write("data", 4);
  put32(out, frames * 4);
  for (uint32_t i = 0; i < frames; ++i) {
    // Climbs from 0 to 199 * 40 = 7960, about a quarter of full scale, and starts again every 200
    // frames.
    const uint16_t v = uint16_t((i % 200) * 40);
    put16(out, v);
    put16(out, v);
  }
}

// Each shared object once: an archive may share one entry everywhere.
void urlsInto(CfObject* o, std::set<const CfObject*>& seen) {
  // Marking the object before descending also ends the walk in an archive whose containers refer
  // back to themselves.
  if (!o || !seen.insert(o).second) return;
  if (auto* d = dynamic_cast<CfDictionary*>(o)) {
    if (auto* s = dynamic_cast<CfString*>(d->objectForKey("audioCDRegionPlayerURL"))) {
      // Only the last path component is kept, so "../../x/a.wav" becomes a.wav in the scratch
      // folder.
      const std::string name = fs::path(s->toUTF8()).filename().string();
      d->setObject("audioCDRegionPlayerURL", CfURL::fromFilePath(brevFuzzScratchFolder() + "/" + name));
    }
    for (const void* v : d->values()) urlsInto(static_cast<CfObject*>(const_cast<void*>(v)), seen);
  } else if (auto* a = dynamic_cast<CfArray*>(o)) {
    for (size_t i = 0; i < a->count(); ++i) urlsInto(a->objectAt(i), seen);
  }
}

}  // namespace

Ref<XAudioProjectDocument> brevFuzzEntryProject() {
  static Ref<XAudioProjectDocument> project = [] {
    // The centre is made first so that it outlives the project at exit.
    NotificationCenter::defaultCenter();
    brevFuzzUseFrameworkManager();
    Ref<XAudioProjectDocument> p = makeRef<XAudioProjectDocument>();
    const fs::path folder = fs::path(brevFuzzScratchFolder()) / "Entry.brevproject" / "AudioFiles";
    fs::create_directories(folder);
    p->setAudioFilesFolderURL(CfURL::fromFilePath(folder.string(), true));
    return p;
  }();
  XAudioProjectDocument::setCurrentAudioProject(project);
  return project;
}

Ref<XAudioDocsListController> brevFuzzEntryList() {
  static Ref<XAudioDocsListController> list = [] {
    Ref<XAudioProjectDocument> project = brevFuzzEntryProject();
    const fs::path wav = fs::path(brevFuzzScratchFolder()) / "a.wav";
    writeWave(wav, 4410);
    Ref<XAudioDocsListController> l = makeRef<XAudioDocsListController>();
    l->setAudioProject(project);
    Ref<CfURL> url = CfURL::fromFilePath(wav.string());
    l->addAudioFile(url.get());
    l->importAudioFileIntoProject(url.get());
    return l;
  }();
  // Called again for its side effect: the list is built once, but another harness may have cleared
  // the current project since.
  brevFuzzEntryProject();
  return list;
}

Ref<CfDictionary> brevFuzzEntryDictionary(const uint8_t* data, size_t size) {
  std::string error;
  CfRef root = KeyedUnarchiver::unarchive(std::vector<uint8_t>(data, data + size), {}, &error);
  Ref<CfDictionary> d = refCast<CfDictionary>(root);
  std::set<const CfObject*> seen;
  if (d) urlsInto(d.get(), seen);
  return d;
}

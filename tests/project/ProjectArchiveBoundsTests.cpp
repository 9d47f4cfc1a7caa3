// The bytes a project's archive is read within: one text or data item too
// large for any store of the model, and an archive too large as a whole, are
// refused with the file's name and why before the property-list library
// builds them, well under half a gigabyte, as is an archive that shares
// references past what any project expands to; the save refuses what it
// could not read back, and the largest text the model stores saves and
// opens.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "DocsListTestSupport.h"
#include "ProjectTestSupport.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "support/HostilePlists.h"
#include "support/PeakMemory.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMB = size_t(1) << 20;

class ProjectArchiveBounds : public ::testing::Test {
protected:
  void SetUp() override {
    brevtest::useDataHome(dir.file("share"));
    package = dir.file("Song.brevproject");
    Ref<XAudioProjectDocument> project = brevtest::makeSavedProject(package, {"a", "b"}, dir.path().string(), 0.1);
    ASSERT_TRUE(project);
    ASSERT_TRUE(project->saveToURL(project->fileURL().get(), Document::SaveOperation::save));
    project->willCloseProject({});
  }
  void TearDown() override { XAudioProjectDocument::setCurrentAudioProject({}); }

  // A copy of the saved package whose archive a few lines of Python over
  // plistlib rewrote (`o` is its object table, `fmt` the format written).
  std::string damagedCopy(const std::string& name, const std::string& python) const {
    const std::string pkg = dir.file(name) + "/Song.brevproject";
    fs::create_directories(fs::path(pkg).parent_path());
    fs::copy(package, pkg, fs::copy_options::recursive);
    const std::string script = dir.file(name) + "/edit.py";
    std::ofstream(script) << "import plistlib,sys\np=sys.argv[1]\na=plistlib.load(open(p,'rb'))\no=a['$objects']\n"
                             "fmt=plistlib.FMT_BINARY\n"
                          << python << "\nplistlib.dump(a,open(p,'wb'),fmt=fmt)\n";
    std::string out;
    EXPECT_EQ(brevtest::RunCommand("/usr/bin/python3 '" + script + "' '" + pkg + "/MetaData.plist' 2>&1", &out), 0)
        << python << "\n"
        << out;
    return pkg;
  }

  // The error of opening a package that must not open, and the memory the
  // attempt added.
  std::string refusedOpen(const std::string& pkg, uint64_t& rise) const {
    std::string error;
    brevtest::PeakMemory memory;
    EXPECT_TRUE(memory.ok());
    Ref<XAudioProjectDocument> d = XAudioProjectDocument::openProject(CfURL::fromFilePath(pkg, true).get(), &error);
    rise = memory.riseBytes();
    EXPECT_FALSE(d);
    if (d) d->willCloseProject({});
    return error;
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  std::string package;
};

// Python that gives the first audio-file item the name `value`.
std::string nameIs(const std::string& value) {
  return "i=next(x for x in o if isinstance(x,dict) and 'fileName' in x and 'name' in x)\no[i['name'].data]=" + value;
}

}  // namespace

TEST_F(ProjectArchiveBounds, AnItemOfAHundredMegabytesIsRefusedWithTheFilesNameAndWhy) {
  const struct {
    const char* what;
    std::string python;
    const char* why;
  } cases[] = {
      {"an ASCII name", nameIs("'n'*(100<<20)"), "string of 104857600 bytes"},
      {"a UTF-16 name", nameIs("'\\u00e9'*(50<<20)"), "string of 104857600 bytes"},
      {"a data item", nameIs("b'n'*(100<<20)"), "data item of 104857600 bytes"},
      // XML writes a reference as a dictionary of "CF$UID".
      {"an XML archive's name",
       nameIs("'n'*(100<<20)") + "\ndef xml(v):\n"
                                 "  if isinstance(v,plistlib.UID): return {'CF$UID':v.data}\n"
                                 "  if isinstance(v,dict): return {k:xml(w) for k,w in v.items()}\n"
                                 "  if isinstance(v,list): return [xml(w) for w in v]\n"
                                 "  return v\n"
                                 "a=xml(a)\nfmt=plistlib.FMT_XML",
       "string of 104857600 bytes"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string pkg = damagedCopy("case" + std::to_string(++n), c.python);
    ASSERT_GT(fs::file_size(pkg + "/MetaData.plist"), 100 * kMB);
    uint64_t rise = 0;
    const std::string error = refusedOpen(pkg, rise);
    EXPECT_NE(error.find("\"MetaData.plist\" could not be read"), std::string::npos) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_LT(rise, 512 * kMB) << rise / kMB << " MB";
    fs::remove_all(fs::path(pkg).parent_path());
  }
}

TEST_F(ProjectArchiveBounds, AnArchiveLargerThanTheModelNeedsIsRefusedBeforeItIsRead) {
  const std::string pkg = damagedCopy("large", "");
  const size_t most = XAudioDocsListController::archiveLimits().maxBytes;
  // The measured largest project (a CD layout of the most regions and
  // tracks) is 35 MB: the bound leaves it room.
  EXPECT_GE(most, 100 * kMB);
  EXPECT_LT(most, 256 * kMB);
  fs::resize_file(pkg + "/MetaData.plist", most + 1);
  std::string error;
  brevtest::PeakMemory memory;
  ASSERT_TRUE(memory.ok());
  Ref<XAudioProjectDocument> d = XAudioProjectDocument::openProject(CfURL::fromFilePath(pkg, true).get(), &error);
  EXPECT_FALSE(d);
  EXPECT_LT(memory.riseBytes(), 16 * kMB);
  EXPECT_NE(error.find("\"MetaData.plist\" could not be read: it holds " + std::to_string(most + 1) + " bytes"),
            std::string::npos)
      << error;
}

// The largest text a project stores is a plug-in's state, read up to 8 MB:
// a name that size saves and opens whole; one past the item bound is not
// saved, and the package saved before stays as it was.
TEST_F(ProjectArchiveBounds, TheLargestTextSavesAndOpensAndOnePastTheBoundIsNotSaved) {
  std::string error;
  Ref<XAudioProjectDocument> d = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get(), &error);
  ASSERT_TRUE(d) << error;
  const std::string large(8 * kMB, 'n');
  Ref<XAudioDocsListAudioFileItem> item = d->docsListController()->audioFileItems().front();
  item->setName(large);
  ASSERT_TRUE(d->saveToURL(d->fileURL().get(), Document::SaveOperation::save));
  d->willCloseProject({});
  d = XAudioProjectDocument::openProject(CfURL::fromFilePath(package, true).get(), &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->docsListController()->audioFileItems().front()->name(), large);

  const std::string before = brevtest::snapshot(package).at("MetaData.plist");
  d->docsListController()->audioFileItems().front()->setName(
      std::string(XAudioDocsListController::archiveLimits().maxItemBytes + 1, 'n'));
  brevtest::AlertScript alerts;
  d->setProjectDirty(true);
  EXPECT_FALSE(d->saveDocument());
  ASSERT_EQ(alerts.alerts.size(), 1u);
  EXPECT_NE(alerts.alerts[0].message.find("could not be saved"), std::string::npos) << alerts.alerts[0].message;
  EXPECT_NE(alerts.alerts[0].informative.find("a text or data item of 33554433 bytes"), std::string::npos)
      << alerts.alerts[0].informative;
  EXPECT_EQ(brevtest::snapshot(package).at("MetaData.plist"), before);
  d->willCloseProject({});
}

// A few kilobytes whose shared references expand past any project: refused
// by what the parse would build, before it builds it.
TEST_F(ProjectArchiveBounds, AnArchiveOfSharedReferencesIsRefusedByWhatItExpandsTo) {
  const struct {
    const char* row;
    const char* why;
  } cases[] = {
      {"shared references expanding to 2^20 copies of a 30,000-byte text", " bytes of strings and data"},
      {"shared references expanding to 2^20 copies of an integer", " nodes"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    const std::vector<uint8_t> list = brevtest::HostilePlistBytes(c.row);
    ASSERT_FALSE(list.empty());
    const std::string pkg = damagedCopy("shared" + std::to_string(++n), "");
    std::ofstream(pkg + "/MetaData.plist", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(list.data()), std::streamsize(list.size()));
    uint64_t rise = 0;
    const std::string error = refusedOpen(pkg, rise);
    EXPECT_NE(error.find("\"MetaData.plist\" could not be read: archive unreadable: property list expands to "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_LT(rise, 100 * kMB) << rise / kMB << " MB";
  }
}

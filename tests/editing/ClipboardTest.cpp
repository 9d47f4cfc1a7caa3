// The audio clipboard's temporary float CAF file, read back by libsndfile's
// own programs; and the pasteboard entity's archive through Qt's MIME data,
// with foreign data refused.

#include <gtest/gtest.h>

#include <QMimeData>

#include <string>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "editing/XAudioFileClipboard.h"
#include "editing/XAudioFilePasteboardEntity.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/KeyedArchiver.h"
#include "ProcessorFixtures.h"

using namespace proctest;

namespace {

// Asks libsndfile's own program about the file, so the header check doesn't depend on the
// project's reader. The quotes keep a path with spaces in one piece. The exit status isn't looked
// at: a failed run shows as text missing from the answer.
std::string sndfileInfo(const Ref<XPhysicalAudioFile>& f) {
  std::string out;
  brevtest::RunCommand("sndfile-info '" + f->sourceFileURL()->path() + "'", &out);
  return out;
}

class ClipboardTest : public ::testing::Test {
protected:
  brevtest::TempDir dir_;
  std::string path(const std::string& n) const { return dir_.file(n); }
};

// Fills the clipboard directly, then through XAudioFile, then with copies that fail or are empty.
// XAudioFile::copy is never handed `clip`, so it reaches the common clipboard created on the first
// line.
TEST_F(ClipboardTest, CopiesIntoAFloatCAFAndKeepsItsContentWhenACopyFails) {
  Ref<XAudioFileClipboard> clip = XAudioFileClipboard::createCommonAudioFileClipboard();
  EXPECT_TRUE(clip->isClipboardEmpty());
  EXPECT_EQ(44100.0f, clip->clipboardSampleRate());
  EXPECT_EQ(2u, clip->clipboardNumOfChannels());

  // The rate differs from the empty clipboard's 44100, so reading 48000 later proves it came from
  // the source. A different tone on each channel makes a mixed-up channel visible.
  ASSERT_EQ(0, sox("-n -r 48000 -c 2 -b 24 " + path("src.wav") + " synth 1 sine 440 sine 880 vol 0.5"));
  Ref<XExtAFPhysicalFile> src = openSource(path("src.wav"));
  const Frames source = readFrames(path("src.wav"));

  // Channel 1 of a selection: a mono clipboard at the source's rate.
  Ref<XAudioSelection> one = makeRef<XAudioSelection>(1, 1000, 20000);
  ASSERT_EQ(0, clip->fillClipboardWith(src.get(), one.get()));
  EXPECT_EQ(20000u, clip->clipboardLength());
  EXPECT_EQ(48000.0f, clip->clipboardSampleRate());
  Ref<XPhysicalAudioFile> held = clip->physicalAudioFile();
  const std::string info = sndfileInfo(held);
  EXPECT_NE(std::string::npos, info.find("Channels    : 1")) << info;
  EXPECT_NE(std::string::npos, info.find("Frames      : 20000")) << info;
  EXPECT_NE(std::string::npos, info.find("Format flags : 3")) << info;  // float, the machine's (little-endian) order
  const Frames mono = readFrames(held->sourceFileURL()->path());
  // Channel codes count from 0, so code 1 is the second channel. The comparison can be exact
  // because a float holds every 24-bit sample value without rounding.
  EXPECT_EQ(slice(source, 1000, 20000)[1], mono[0]);

  // Through the audio-file model: all channels.
  Ref<XAudioFile> file = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>(src));
  Ref<XAudioSelection> both = makeRef<XAudioSelection>(-1, 500, 3000);
  ASSERT_EQ(0, file->copy(both.get()));
  EXPECT_EQ(2u, clip->clipboardNumOfChannels());
  EXPECT_EQ(3000u, clip->clipboardLength());
  // Kept so that the checks below can tell by pointer whether the clipboard swapped its file.
  held = clip->physicalAudioFile();
  const std::string before = sndfileInfo(held);

  // A copy whose read fails, and an empty one: the previous content stays.
  Ref<XPhysicalAudioFile> failing = makeRef<FailingSource>(src, 10000);
  // 40000 frames fit inside the one-second source of 48000, so the error comes from the failing
  // read and not from the range.
  Ref<XAudioSelection> big = makeRef<XAudioSelection>(-1, 0, 40000);
  EXPECT_NE(0, clip->fillClipboardWith(failing.get(), big.get()));
  EXPECT_EQ(held.get(), clip->physicalAudioFile().get());
  EXPECT_EQ(3000u, clip->clipboardLength());
  // The same object could still have been written over, so the file's header is compared as well.
  EXPECT_EQ(before, sndfileInfo(held));
  Ref<XAudioSelection> empty = makeRef<XAudioSelection>(-1, 100, 0);
  // An empty selection is no error: it answers 0 and leaves the content alone, while a null source
  // answers kCXErrNilP.
  EXPECT_EQ(0, clip->fillClipboardWith(src.get(), empty.get()));
  EXPECT_EQ(held.get(), clip->physicalAudioFile().get());
  EXPECT_EQ(kCXErrNilP, clip->fillClipboardWith(nullptr, both.get()));
  EXPECT_EQ(3000u, clip->clipboardLength());
}

// Writes an archive whose root claims the entity's class with fields of the
// wrong kinds.
class ForgedEntity : public CfObject, public ArchiveCoding {
public:
  // Kind 0 stores the url as a string instead of an object. Kind 1 stores an object of the wrong
  // class there, which is a nested kind 2.
  explicit ForgedEntity(int kind) : kind_(kind) {}
  const char* archiveClassName() const override {
    return kind_ == 2 ? "XAudioFileClipboard" : XAudioFilePasteboardEntity::kClassName;
  }
  // Kind 2 writes no fields, which also ends the nesting. The selection is well formed in kinds 0
  // and 1, so only the url can be the reason for a refusal.
  void encodeWithCoder(KeyedArchiver& coder) const override {
    if (kind_ == 0) {
      coder.encodeString("url", "file:///tmp/a.wav");
      coder.encodeObject("audioSelection", makeRef<XAudioSelection>(-1, 1, 2));
    } else if (kind_ == 1) {
      coder.encodeObject("url", makeRef<ForgedEntity>(2));
      coder.encodeObject("audioSelection", makeRef<XAudioSelection>(-1, 1, 2));
    }
  }

protected:
  // Protected, so that the object can't be deleted or put on the stack from outside and lives by
  // its reference count.
  ~ForgedEntity() override = default;

private:
  int kind_;
};

TEST(PasteboardEntityTest, RoundTripsThroughMimeDataAndRefusesForeignArchives) {
  Ref<XAudioSelection> sel = makeRef<XAudioSelection>(1, 4410, 88200);
  // The space in the name checks that the path survives the way through a URL and back.
  Ref<CfURL> u = CfURL::fromFilePath("/tmp/some file.wav");
  Ref<XAudioFilePasteboardEntity> e = makeRef<XAudioFilePasteboardEntity>(u, sel.get(), std::vector<uint8_t>{1, 2, 3});
  const std::string type = XAudioFilePasteboardEntity::kPromisedFileContentType;
  ASSERT_EQ(std::vector<std::string>{type}, e->writableTypesForPasteboard());
  EXPECT_EQ(512u, e->writingOptionsForType(type));
  EXPECT_EQ(0u, e->writingOptionsForType("public.file-url"));
  EXPECT_TRUE(e->pasteboardPropertyListForType("public.file-url").empty());
  EXPECT_EQ(2u, XAudioFilePasteboardEntity::readingOptionsForType(type));

  QMimeData mime;
  e->writeToMimeData(&mime);
  ASSERT_EQ(QStringList{QString::fromStdString(type)}, mime.formats());
  Ref<XAudioFilePasteboardEntity> back = XAudioFilePasteboardEntity::fromMimeData(&mime);
  ASSERT_TRUE(back);
  EXPECT_EQ(u->path(), back->url()->path());
  EXPECT_EQ(1, back->audioSelection()->channelCode());
  EXPECT_EQ(4410u, back->audioSelection()->start());
  EXPECT_EQ(88200u, back->audioSelection()->length());
  // The three image bytes given to the constructor do not travel with the archive.
  EXPECT_TRUE(back->image().empty());

  // Data under another type, garbage, and archives with the wrong classes.
  EXPECT_FALSE(XAudioFilePasteboardEntity::initWithPasteboardPropertyList(e->pasteboardPropertyListForType(type),
                                                                          "public.data"));
  // Only the opening letters of a binary property list, with no content behind them.
  EXPECT_FALSE(XAudioFilePasteboardEntity::initWithPasteboardPropertyList({'b', 'p', 'l', 'i', 's', 't'}, type));
  for (int kind : {0, 1}) {
    const std::vector<uint8_t> forged = KeyedArchiver::archivedData(makeRef<ForgedEntity>(kind));
    // An empty archive would be refused as well, but for the wrong reason.
    ASSERT_FALSE(forged.empty());
    EXPECT_FALSE(XAudioFilePasteboardEntity::initWithPasteboardPropertyList(forged, type)) << kind;
  }
  // A well-formed archive of a real class, whose root is a selection and not the entity.
  const std::vector<uint8_t> justASelection = KeyedArchiver::archivedData(sel);
  EXPECT_FALSE(XAudioFilePasteboardEntity::initWithPasteboardPropertyList(justASelection, type));
}

}  // namespace

/*
 * Tests URLs built from paths and strings, and the read and write streams that work on files and
 * memory. File streams are made from a file URL and must be opened before use; the tests then
 * follow byte counts, status and properties. Bad input shows as an empty Ref when the object is
 * made, while a missing file shows only at open, as an error status. Several steps depend on
 * earlier ones, since a later stream reads what an earlier one wrote.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfReadStream.h"
#include "platform/corefoundation/CfWriteStream.h"
#include "support/TempDir.h"

TEST(CfURL, FilePathsArePercentEncodedAndDecoded) {
  Ref<CfURL> u = CfURL::fromFilePath("/tmp/My Song #1 \xC3\xA9.wav");
  ASSERT_TRUE(u);
  EXPECT_TRUE(u->isFileURL());
  // The space, the # and both UTF-8 bytes of the accented letter are escaped, while slashes stay.
  // An unescaped # would start a fragment and cut the path short.
  EXPECT_EQ(u->absoluteString(), "file:///tmp/My%20Song%20%231%20%C3%A9.wav");
  EXPECT_EQ(u->path(), "/tmp/My Song #1 \xC3\xA9.wav");
  EXPECT_EQ(u->lastPathComponent(), "My Song #1 \xC3\xA9.wav");
  EXPECT_EQ(u->pathExtension(), "wav");
  // The second argument marks a directory, which adds the closing slash.
  EXPECT_EQ(CfURL::fromFilePath("/a/b", true)->absoluteString(), "file:///a/b/");
  EXPECT_TRUE(CfURL::fromString("file:///tmp/My%20Song%20%231%20%C3%A9.wav")->isEqual(u.get()));
}

TEST(CfURL, StringsValidateAndResolveAgainstBase) {
  // In turn a raw space, an escape that isn't hex, and a relative text with no base to resolve it.
  EXPECT_FALSE(CfURL::fromString("http://a b"));
  EXPECT_FALSE(CfURL::fromString("http://x/%zz"));
  EXPECT_FALSE(CfURL::fromString("no scheme"));
  Ref<CfURL> base = CfURL::fromString("https://example.org/a/b/c.html?q=1");
  ASSERT_TRUE(base);
  EXPECT_EQ(base->host(), "example.org");
  EXPECT_FALSE(base->isFileURL());
  // The base's last part and its query are dropped, leaving /a/b/, and the two dots then go up to
  // /a/.
  EXPECT_EQ(CfURL::fromString("../d.html", base.get())->absoluteString(), "https://example.org/a/d.html");
  EXPECT_EQ(CfURL::fromString("/x", base.get())->absoluteString(), "https://example.org/x");
  // A zero byte must never reach a file name.
  EXPECT_EQ(CfURL::fromString("file:///tmp/a%00b")->path(), "");
}

TEST(CfStreams, FileWriteThenReadWithOffsetAndAppend) {
  brevtest::TempDir dir;
  Ref<CfURL> url = CfURL::fromFilePath(dir.file("out put.bin"));
  Ref<CfWriteStream> w = CfWriteStream::withFile(url.get());
  ASSERT_TRUE(w->open());
  EXPECT_EQ(w->write("hello", 5), 5);
  w->close();
  EXPECT_EQ(w->status(), CfStreamStatus::Closed);

  Ref<CfWriteStream> more = CfWriteStream::withFile(url.get());
  // Append is chosen before open, so that the second stream adds to the five bytes already there.
  EXPECT_TRUE(more->setProperty(kCfStreamPropertyAppendToFile, CfBoolean::from(true)));
  ASSERT_TRUE(more->open());
  EXPECT_EQ(more->write(" world", 6), 6);
  more->close();

  std::ifstream f(dir.file("out put.bin"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "hello world");

  Ref<CfReadStream> r = CfReadStream::withFile(url.get());
  EXPECT_EQ(r->read(nullptr, 0), -1);  // not open
  ASSERT_TRUE(r->open());
  // Skipping 6 of the 11 bytes passes over "hello " and leaves 5 to read.
  EXPECT_TRUE(r->setProperty(kCfStreamPropertyFileCurrentOffset, CfNumber::fromInt64(6)));
  char buf[16] = {};
  EXPECT_EQ(r->read(buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "world");
  // The end is noticed by a read that returns 0, after which the status is AtEnd. The offset can
  // still be asked for and is 6 + 5 = 11.
  EXPECT_EQ(r->read(buf, sizeof buf), 0);
  EXPECT_EQ(r->status(), CfStreamStatus::AtEnd);
  auto off = refCast<CfNumber>(r->copyProperty(kCfStreamPropertyFileCurrentOffset));
  ASSERT_TRUE(off);
  EXPECT_EQ(off->int64Value(), 11);
}

TEST(CfStreams, MissingFileReportsPosixError) {
  brevtest::TempDir dir;
  Ref<CfReadStream> r = CfReadStream::withFile(CfURL::fromFilePath(dir.file("absent")).get());
  // Making the stream doesn't need the file to exist; the failure comes at open and carries the
  // errno value.
  EXPECT_FALSE(r->open());
  EXPECT_EQ(r->status(), CfStreamStatus::Error);
  EXPECT_EQ(r->error(), (CfStreamError{kCfStreamErrorDomainPOSIX, ENOENT}));
  EXPECT_FALSE(CfReadStream::withFile(CfURL::fromString("https://example.org/x").get()));
}

TEST(CfStreams, MemoryStreams) {
  const char src[] = "abcdef";
  // The stream reads straight from src, which must outlive it. The length 6 leaves out the
  // terminating zero.
  Ref<CfReadStream> r = CfReadStream::withBytesNoCopy(src, 6);
  ASSERT_TRUE(r->open());
  char got[4];
  EXPECT_EQ(r->read(got, 4), 4);
  EXPECT_TRUE(r->hasBytesAvailable());
  // Only 2 of the 6 bytes are left, so the read is short and just the first two places of got are
  // new.
  EXPECT_EQ(r->read(got, 4), 2);
  EXPECT_EQ(std::string(got, 2), "ef");

  uint8_t fixed[4];
  Ref<CfWriteStream> w = CfWriteStream::withBuffer(fixed, sizeof fixed);
  ASSERT_TRUE(w->open());
  // A write that doesn't fit is cut and returns what was stored, 4 of 5. The stream is then at its
  // end and takes nothing more.
  EXPECT_EQ(w->write("xyz12", 5), 4);  // never past the caller's buffer
  EXPECT_EQ(w->status(), CfStreamStatus::AtEnd);
  EXPECT_EQ(w->write("q", 1), 0);

  Ref<CfWriteStream> m = CfWriteStream::toMemory();
  ASSERT_TRUE(m->open());
  m->write("12", 2);
  m->write("34", 2);
  // The collected bytes are fetched as a property, here while the stream is still open.
  auto data = refCast<CfData>(m->copyProperty(kCfStreamPropertyDataWritten));
  ASSERT_TRUE(data);
  EXPECT_EQ(std::string(data->bytes().begin(), data->bytes().end()), "1234");
}

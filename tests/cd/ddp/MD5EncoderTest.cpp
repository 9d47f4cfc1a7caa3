/*
 * Checks XDDP_MD5Encoder against the system's md5sum program, so that expected digests come from
 * an independent source instead of being worked out here. The tests write patterned files into a
 * temporary directory, pass them through the file, memory or step-by-step calls, and compare the
 * hex text returned. The step-by-step calls have an order: MD5Init, then updates or transforms,
 * then MD5Finalize, after which the encoder refuses more input until it is started again. Several
 * tests keep one encoder for many inputs, so state left over from one digest would show up in the
 * next.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cd/ddp/XDDP_MD5Encoder.h"
#include "core/CXException.h"
#include "core/XUtilities.h"
#include "support/TempDir.h"

namespace {

// Fills the file from one 64 KiB block written over and over, with the last write cut to what is
// left: 65537 bytes is one full block and then its first byte. The i / 251 term keeps neighbouring
// 256-byte runs from being equal (byte 0 is 0, byte 256 is 1), so mixed-up data changes the
// digest. A size of 0 skips the loop and still leaves an empty file, because opening the stream
// creates it.
void writeFile(const std::string& path, size_t size) {
  std::ofstream out(path, std::ios::binary);
  std::vector<char> block(1 << 16);
  for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 7 + i / 251) & 0xFF);
  for (size_t left = size; left > 0;) {
    const size_t n = std::min(left, block.size());
    out.write(block.data(), std::streamsize(n));
    left -= n;
  }
}

// Takes the hex digest from the first 32 characters that md5sum prints. The path goes to the shell
// in single quotes, so it must not contain one itself.
std::string md5sumOf(const std::string& path) {
  std::string out;
  brevtest::RunCommand("md5sum -b '" + path + "'", &out);
  return out.substr(0, 32);
}

std::string lines(const CfData& d) { return std::string(d.bytes().begin(), d.bytes().end()); }

}  // namespace

TEST(XDDP_MD5Encoder, ChecksumLinesPassMd5sum) {
  brevtest::TempDir dir;
  // The sizes sit just below, on and above 1024 bytes, one past 2048 and 65536, and go up to 100
  // MiB. The empty file comes first because its line is looked for at the start of the list.
  const std::pair<const char*, size_t> files[] = {
      {"empty", 0},         {"IMAGE.DAT", 1023}, {"DDPID", 1024},         {"DDPMS", 1025},
      {"CDTEXT.BIN", 2049}, {"PQDESCR", 65537},  {"big.DAT", 100u << 20},
  };
  XDDP_MD5Encoder md5;
  auto list = CfData::make(nullptr, 0, true);
  for (auto [name, size] : files) {
    const std::string path = dir.file(name);
    writeFile(path, size);
    // One call both returns the hex digest and appends a line to the list, so the list grows in
    // the order of the files.
    const std::string hex = md5.appendEncodedData(CfURL::fromFilePath(path).get(), list.get());
    EXPECT_EQ(hex, md5sumOf(path)) << name;
  }
  const std::string text = lines(*list);
  // 32 hex digits, a space, the star, five letters and the newline make 40 characters. The name
  // stands without its directory.
  EXPECT_EQ(text.substr(0, 40), "d41d8cd98f00b204e9800998ecf8427e *empty\n");
  // The unnamed stream is closed at the end of this statement, so the text is on disk before
  // md5sum reads it.
  std::ofstream(dir.file("MD5-Checksum.md5"), std::ios::binary) << text;
  std::string out;
  // The names in the list are relative, hence the cd first. With --strict a badly formed line also
  // makes md5sum exit with an error, so this checks the format as well as the digests.
  EXPECT_EQ(brevtest::RunCommand("cd " + dir.path().string() + " && md5sum -c --strict MD5-Checksum.md5", &out), 0)
      << out;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), long(std::size(files)));
}

TEST(XDDP_MD5Encoder, NamesOutsideLatin1AndBadArgumentsGiveNoLine) {
  brevtest::TempDir dir;
  const std::string latin = dir.file("caf\xC3\xA9.DAT");  // é is in ISO Latin 1
  const std::string greek = dir.file("\xCE\xB1.DAT");     // α is not
  writeFile(latin, 10);
  writeFile(greek, 10);
  XDDP_MD5Encoder md5;
  auto list = CfData::make(nullptr, 0, true);
  EXPECT_EQ(md5.appendEncodedData(CfURL::fromFilePath(greek).get(), list.get()), "");
  EXPECT_EQ(list->length(), 0u);
  EXPECT_EQ(md5.appendEncodedData(CfURL::fromFilePath(latin).get(), list.get()), md5sumOf(latin));
  // Skips the 32 hex digits. The two UTF-8 bytes C3 A9 of the file name must arrive as the single
  // Latin-1 byte E9.
  EXPECT_EQ(lines(*list).substr(32), " *caf\xE9.DAT\n");
  EXPECT_EQ(md5.appendEncodedData(CfURL::fromFilePath(dir.file("missing")).get(), list.get()), "");
  EXPECT_EQ(md5.appendEncodedData(nullptr, list.get()), "");

  uint8_t digest[16];
  // 7 is neither 0 nor 16, so a count that a refused call has touched can be told from one left
  // alone.
  uint32_t count = 7;
  // A digest needs 16 bytes of room; 15 is refused before the count is written.
  EXPECT_EQ(md5.encodeFile(CfURL::fromFilePath(latin).get(), digest, 15, &count), "");
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(md5.encodeFile(CfURL::fromFilePath(latin).get(), nullptr, 16, &count), "");
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(md5.encodeFile(CfURL::fromFilePath(latin).get(), digest, 16, &count), md5sumOf(latin));
  EXPECT_EQ(count, 16u);
}

TEST(XDDP_MD5Encoder, AFileThatYieldsLessThanItsLengthFails) {
  // sysfs reports 4096 bytes and yields a few.
  const char* path = "/sys/devices/system/cpu/online";
  // Without a file that reports a length above zero there is no shortfall to provoke, so the test
  // is skipped.
  if (!std::filesystem::exists(path) || std::filesystem::file_size(path) == 0) GTEST_SKIP() << "no sysfs";
  XDDP_MD5Encoder md5;
  uint8_t digest[16];
  uint32_t count = 0;
  EXPECT_EQ(md5.encodeFile(CfURL::fromFilePath(path).get(), digest, 16, &count), "");
  EXPECT_NE(count, 16u);
}

TEST(XDDP_MD5Encoder, DataBlocksAndTheFinalisedState) {
  std::string text(3000, 'a');
  auto data = CfData::make(text.data(), text.size());
  uint8_t digest[16];
  uint32_t count = 0;
  XDDP_MD5Encoder md5;
  brevtest::TempDir dir;
  std::ofstream(dir.file("a"), std::ios::binary) << text;
  EXPECT_EQ(md5.encodeData(data.get(), digest, 16, &count), md5sumOf(dir.file("a")));
  EXPECT_EQ(count, 16u);
  // The null input is refused without starting a new digest: the encoder is still finalised from
  // the call before, as the next check shows.
  EXPECT_EQ(md5.encodeData(nullptr, digest, 16, &count), "");

  EXPECT_TRUE(md5.finalized());
  EXPECT_EQ(md5.MD5Update(reinterpret_cast<const uint8_t*>("x"), 1), kCXErrAsrt);
  EXPECT_EQ(md5.MD5Finalize(), kCXErrAsrt);
  EXPECT_EQ(md5.MD5Init(), 0);
  uint8_t block[64];
  std::fill(std::begin(block), std::end(block), 'a');
  // Feeds one whole 64-byte block directly. The digest matches that of a 64-byte file only if the
  // transform also counts those bytes, since MD5 padding ends with the message length.
  EXPECT_EQ(md5.MD5Transform(block), 0);
  EXPECT_EQ(md5.MD5Finalize(), 0);
  std::ofstream(dir.file("b"), std::ios::binary) << std::string(64, 'a');
  EXPECT_EQ(XUtilities::hexBufferToString(md5.digest(), 16), md5sumOf(dir.file("b")));

  // Words are stored low byte first, so 0x04030201 becomes 1, 2, 3, 4. The second word has its top
  // bit set, which would expose sign extension on the way back. The last argument counts bytes,
  // not words: 8 for two.
  const uint32_t words[2] = {0x04030201u, 0xA0B0C0D0u};
  uint8_t bytes[8];
  XDDP_MD5Encoder::encode(bytes, words, 8);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{1, 2, 3, 4, 0xD0, 0xC0, 0xB0, 0xA0}));
  uint32_t back[2];
  XDDP_MD5Encoder::decode(back, bytes, 8);
  EXPECT_EQ(back[0], words[0]);
  EXPECT_EQ(back[1], words[1]);
}

// The file is read ahead in blocks while the rounds run: sizes around the
// MD5 block, the piece and the read block, and more blocks than are read
// ahead, digest as md5sum does.
TEST(XDDP_MD5Encoder, FileDigestsAgreeWithMd5sumAroundEveryBoundary) {
  brevtest::TempDir dir;
  constexpr size_t kBlock = XDDP_MD5Encoder::kReadBlockSize;
  // Besides the edges, 4 * kBlock - 1 ends one byte short of a full read block, and the two sizes
  // above nine blocks end in a tail of 17 bytes or of exactly 1024.
  const size_t sizes[] = {0,
                          1,
                          63,
                          64,
                          65,
                          1023,
                          1024,
                          1025,
                          kBlock - 1,
                          kBlock,
                          kBlock + 1,
                          2 * kBlock,
                          3 * kBlock,
                          4 * kBlock - 1,
                          9 * kBlock + 17,
                          9 * kBlock + 1024};
  XDDP_MD5Encoder md5;
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string path = dir.file("f" + std::to_string(size));
    writeFile(path, size);
    uint8_t digest[16];
    uint32_t count = 0;
    const std::string hex = md5.encodeFile(CfURL::fromFilePath(path).get(), digest, 16, &count);
    EXPECT_EQ(hex, md5sumOf(path));
    EXPECT_EQ(count, 16u);
    // The raw bytes and the returned text must describe the same digest.
    EXPECT_EQ(XUtilities::hexBufferToString(digest, 16), hex);
    std::filesystem::remove(path);
  }
}

// The test suite of RFC 1321, and one input fed in pieces of every size
// around the 64-byte block, which must give the digest md5sum gives it whole.
TEST(XDDP_MD5Encoder, RFCSuiteAndUpdatesInPiecesOfAnySize) {
  // The 62-character text has no room left in its block for the padding byte and the 8-byte
  // length, so it takes a second block; the 80-character one spans two blocks by itself.
  const std::pair<std::string, const char*> suite[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"}};
  XDDP_MD5Encoder md5;
  uint8_t digest[16];
  uint32_t count = 0;
  for (const auto& [text, hex] : suite) {
    auto data = CfData::make(text.data(), text.size());
    EXPECT_EQ(md5.encodeData(data.get(), digest, 16, &count), hex) << text;
  }

  std::string input(20000, '\0');
  for (size_t i = 0; i < input.size(); ++i) input[i] = char((i * 31 + i / 97) & 0xFF);
  brevtest::TempDir dir;
  std::ofstream(dir.file("whole"), std::ios::binary) << input;
  // One pass through these sizes is 1987 bytes, 3 more than 31 blocks of 64, so each pass meets
  // the block boundaries at shifted positions.
  const uint32_t pieces[] = {1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000};
  EXPECT_EQ(md5.MD5Init(), 0);
  const auto* p = reinterpret_cast<const uint8_t*>(input.data());
  for (size_t at = 0, k = 0; at < input.size(); ++k) {
    // Cuts the last piece to the input: ten passes and four more pieces make 19985 bytes, so the
    // next piece of 57 shrinks to 15.
    const uint32_t n = uint32_t(std::min<size_t>(pieces[k % std::size(pieces)], input.size() - at));
    ASSERT_EQ(md5.MD5Update(p + at, n), 0);
    at += n;
  }
  ASSERT_EQ(md5.MD5Finalize(), 0);
  EXPECT_EQ(XUtilities::hexBufferToString(md5.digest(), 16), md5sumOf(dir.file("whole")));
}

// The MD5 digest of a file whose disk fails a read, through the file calls
// shim: the first, a middle and the last block's read failing each end the
// digest with a failure, never a digest of other bytes.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "cd/ddp/XDDP_MD5Encoder.h"
#include "support/FileFaultShim.h"
#include "support/TempDir.h"

TEST(XDDP_MD5EncoderReadFault, AFailingReadAnywhereGivesNoDigest) {
  brevtest::TempDir dir;
  const std::string path = dir.file("IMAGE.DAT");
  constexpr size_t kBlocks = 6;
  {
    std::ofstream out(path, std::ios::binary);
    std::vector<char> block(XDDP_MD5Encoder::kReadBlockSize);
    for (size_t i = 0; i < block.size(); ++i) block[i] = char(i * 13 + i / 509);
    for (size_t i = 0; i < kBlocks; ++i) out.write(block.data(), std::streamsize(block.size()));
    out.write("end", 3);
  }
  const Ref<CfURL> url = CfURL::fromFilePath(path);
  XDDP_MD5Encoder md5;
  uint8_t digest[16];
  uint32_t count = 0;
  // Counted only: as many reads as blocks, and the digest.
  ASSERT_EQ(FileFaultShimArm(dir.path().c_str(), kFileFaultShimRead, 0, kFileFaultShimNone, 0), 0);
  const std::string good = md5.encodeFile(url.get(), digest, 16, &count);
  const int reads = FileFaultShimCount(kFileFaultShimRead);
  FileFaultShimDisarm();
  ASSERT_EQ(good.size(), 32u);
  ASSERT_GE(reads, int(kBlocks) + 1);

  for (int at : {1, reads / 2, reads}) {
    SCOPED_TRACE(at);
    ASSERT_EQ(FileFaultShimArm(dir.path().c_str(), kFileFaultShimRead, at, kFileFaultShimFail, EIO), 0);
    count = 0;
    EXPECT_EQ(md5.encodeFile(url.get(), digest, 16, &count), "");
    EXPECT_NE(count, 16u);
    EXPECT_TRUE(FileFaultShimFired());
    FileFaultShimDisarm();
  }
  // The encoder is whole after the failures.
  EXPECT_EQ(md5.encodeFile(url.get(), digest, 16, &count), good);
}

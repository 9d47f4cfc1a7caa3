// Every processing function under failure: a read that fails in the middle
// of the selection, a destination that fills up (a file-size limit), and a
// cancel. Each answers that status (the declicker 0 frames), never success
// over a truncated result, and the progress is ended every time.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>

#include "audiofile/XAudioFile.h"
#include "audiofile/XAudioSelection.h"
#include "dsp/XEnvelopeStage.h"
#include "editing/XAudioFileProcessor.h"
#include "editing/XDeclicker.h"
#include "ProcessorFixtures.h"
#include "support/FileSizeLimit.h"

using namespace proctest;
using brevtest::FileSizeLimit;

namespace {

// The kinds of failure forced on a run. Read wraps the source so that a read fails, Full puts a
// size limit around the call, and Cancel gives the progress a small limit.
enum class Failure { Read, Full, Cancel };

// A row of the function table. The run member hides the differing argument lists behind one
// signature, so the test loop can treat the rows alike.
struct Function {
  const char* name;
  // Answers the status; the declicker's 0 frames count as its failure.
  std::function<OSStatus(XPhysicalAudioFile* in, XPhysicalAudioFile* out)> run;
  // Rate the destination is created with. It equals the source's rate except for resample, which
  // sets 48000 so that there is a conversion to do.
  uint32_t outRate = 44100;
};

class FailureTest : public ::testing::Test {
protected:
  // Makes two seconds of stereo, 88200 frames, so the selection of 80000 frames from 1000 ends at
  // 81000, inside the file. A failed ASSERT here keeps the test body from running.
  void SetUp() override {
    ASSERT_EQ(0, sox("-n -r 44100 -c 2 -b 16 " + dir_.file("src.wav") + " synth 2 sine 300 sine 500 vol 0.5"));
    source_ = openSource(dir_.file("src.wav"));
    ASSERT_TRUE(source_);
  }
  brevtest::TempDir dir_;
  Ref<XExtAFPhysicalFile> source_;
};

std::vector<Function> functions() {
  // Static because the lambdas below use these objects without capturing them, and the returned
  // functions run after this function has ended.
  static Ref<XAudioSelection> sel = makeRef<XAudioSelection>(-1, 1000, 80000);
  static Ref<XEnvelopeStage> env = makeRef<XEnvelopeStage>(1.0f, 0.0f, 1000, 80000);
  // Builds a fresh file, selection and declicker for each call, so nothing carries over from one
  // failure to the next. The analyse flag picks both the selection length and the entry point.
  auto declick = [](XPhysicalAudioFile* in, XPhysicalAudioFile* out, bool analyse) -> OSStatus {
    Ref<XAudioFile> file = makeRef<XAudioFile>(Ref<XPhysicalAudioFile>::retain(in));
    Ref<XAudioSelection> s = makeRef<XAudioSelection>(-1, 1000, analyse ? 80000 : 800);
    Ref<XDeclicker> d = makeRef<XDeclicker>(file, s.get());
    const uint64_t n =
        analyse ? XAudioFileProcessor::doAnalizeAndRepair(d.get(), out) : XAudioFileProcessor::doRepair(d.get(), out);
    // Turns a frame count into a status so that the table has one convention. The 1 just means
    // "not 0", so no particular error code can be expected from these two rows.
    return n == 0 ? OSStatus(1) : OSStatus(0);
  };
  return {
      {"removeDC", [](auto* in, auto* out) { return XAudioFileProcessor::removeDC(in, out, sel.get()); }},
      {"swap", [](auto* in, auto* out) { return XAudioFileProcessor::swapLRChannels(in, out, sel.get()); }},
      {"copyChannel", [](auto* in, auto* out) { return XAudioFileProcessor::copyChannel(in, out, sel.get(), 1, 0); }},
      {"reverse", [](auto* in, auto* out) { return XAudioFileProcessor::reverse(in, out, sel.get()); }},
      {"invert", [](auto* in, auto* out) { return XAudioFileProcessor::invert(in, out, sel.get()); }},
      {"fade", [](auto* in, auto* out) { return XAudioFileProcessor::fade(in, out, sel.get(), env.get()); }},
      {"dither", [](auto* in, auto* out) { return XAudioFileProcessor::applyDither(in, out, sel.get(), 16); }},
      {"plainCopy", [](auto* in, auto* out) { return XAudioFileProcessor::funcTemplate(in, out, sel.get()); }},
      {"normalize", [](auto* in, auto* out) { return XAudioFileProcessor::normalizeTo(in, out, sel.get(), 0.9); }},
      {"resample", [](auto* in, auto* out) { return XAudioFileProcessor::resample(in, out, 1); }, 48000},
      {"declicker", [declick](auto* in, auto* out) { return declick(in, out, true); }},
      {"repair", [declick](auto* in, auto* out) { return declick(in, out, false); }},
  };
}

// Runs twelve functions against three failures, less the one pair skipped below: 35 runs.
TEST_F(FailureTest, EveryFunctionAnswersTheFailureNeverSuccess) {
  int n = 0;
  for (Failure failure : {Failure::Read, Failure::Full, Failure::Cancel}) {
    for (const Function& fn : functions()) {
      // The short repair reads 800 frames at 1000: fail it inside its window.
      const uint64_t failAt = std::string(fn.name) == "repair" ? 1200 : 50000;
      // The size limit of 65536 bytes would not be reached, so there would be no failure to
      // report.
      if (failure == Failure::Full && std::string(fn.name) == "repair") continue;  // writes 6 KB only
      SCOPED_TRACE(std::string(fn.name) + (failure == Failure::Read   ? " with a failing read"
                                           : failure == Failure::Full ? " into a full destination"
                                                                      : " cancelled"));
      // The huge value keeps the progress from cancelling during Read and Full runs, so the status
      // seen there comes from the forced failure. The short repair gets the smaller of the two
      // cancel values.
      Ref<CancellingProgress> progress = makeRef<CancellingProgress>(failure != Failure::Cancel         ? 1 << 30
                                                                     : std::string(fn.name) == "repair" ? 1
                                                                                                        : 2);
      ScopedProgress installed(progress);
      Ref<XPhysicalAudioFile> in = source_;
      // Wraps the shared source rather than changing it, so the later runs still read a working
      // one.
      if (failure == Failure::Read) in = makeRef<FailingSource>(source_, failAt);
      Ref<XPhysicalAudioFile> out = newDestination(dir_.file("out" + std::to_string(++n) + ".caf"), 2, fn.outRate);
      ASSERT_TRUE(out);
      OSStatus s = 0;
      if (failure == Failure::Full) {
        // The limit covers the call alone: the destination has already been created, and the block
        // ends before the next one is.
        FileSizeLimit limit(64 * 1024);
        s = fn.run(in.get(), out.get());
      } else {
        s = fn.run(in.get(), out.get());
      }
      const bool frameCount = std::string(fn.name) == "declicker" || std::string(fn.name) == "repair";
      if (frameCount) {
        EXPECT_NE(0, s) << "the declicker answered frames after a failure";
      } else if (failure == Failure::Read) {
        // The read's own code must come through unchanged, not replaced by a general error.
        EXPECT_EQ(FailingSource::kReadFailure, s);
      } else if (failure == Failure::Cancel) {
        EXPECT_EQ(kCXErrUserCanceled, s);
      } else {
        EXPECT_NE(0, s);
      }
      // Compares starts with ends, so an early return that leaves a started progress open is
      // caught.
      EXPECT_EQ(progress->starts, progress->ends);
    }
  }
}

// Ten seconds of stereo silence is 882000 samples, far beyond 65536 bytes at any whole-byte sample
// size, so the fill cannot finish under the limit.
TEST_F(FailureTest, TheSilenceFillFailsWhenTheDestinationFillsUp) {
  Ref<XPhysicalAudioFile> out = newDestination(dir_.file("silence.caf"), 2, 44100);
  OSStatus s = 0;
  {
    FileSizeLimit limit(64 * 1024);
    s = XAudioFileProcessor::fillDummyAudioFile(out.get(), 441000);
  }
  EXPECT_NE(0, s);
}

}  // namespace

/*
 * Keeps the peaks of an audio file at two resolutions and answers requests for waveform pixels
 * from them. Two files per channel hold the minimum and maximum of each 32-frame step, and a RAM
 * buffer holds those of each 1024-frame point. In a full build the samples pass through Builder,
 * which fills both levels in one run; after a fast edit or an undo the step files change first and
 * the RAM points are derived from them. overviews() picks RAM, step files or the audio itself by
 * frames per pixel. The RAM buffer is read and filled under its own lock.
 */
#include "audiofile/XAudioFileOverview.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

#include "audiofile/XAudioFileBuffers.h"
#include "audiofile/XAudioFileFactory.h"
#include "audiofile/XPhysicalAudioFile.h"
#include "audiofile/XTemporaryFileLease.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XError.h"
#include "core/XFileUtilities.h"
#include "core/XNumericalUtilities.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/SystemLog.h"

namespace {

constexpr const char kOverviewLeasesKey[] = "overviewFilesLeases";

constexpr OSStatus kEndOfFile = -39;
constexpr uint32_t kStep = XAudioFileOverview::kFramesPerStep;
constexpr uint32_t kPoint = XAudioFileOverview::kFramesPerRAMPoint;
// 32 steps make one point. kPoint must stay a multiple of kStep, or the step values could not be
// grouped into points.
constexpr uint32_t kStepsPerPoint = kPoint / kStep;
// Reads are whole RAM points, so the values are those of 1024-frame reads.
constexpr uint32_t kRebuildReadFrames = 64 * kPoint;
// Values per file held back before one write.
constexpr size_t kWriteValues = 8192;
constexpr size_t kCopyValues = 8192;

// Shared by all overviews of the process, and atomic so that it can be switched while another
// thread edits. True joins old and new steps after an edit, false reads the whole audio again.
std::atomic<bool> gUseFastRebuild{true};

// One more than the full points, so that a partial last point has its place: 2500 frames need
// (2500 >> 10) + 1 = 3. Exactly 2048 frames also give 3, with no frames behind the last point, and
// 0 frames give 1.
uint64_t ramPointsFor(uint64_t numOfFrames) { return (numOfFrames >> 10) + 1; }

// Appends step values to the overview files, in large writes.
class StepWriter {
public:
  // Keeps only a reference to the array, which must outlive the writer. No destructor writes the
  // held values: without flushAll() up to 8191 values per file would be lost.
  explicit StepWriter(const CfArray& files) : files_(files), pending_(files.count()) {
    for (auto& p : pending_) p.reserve(kWriteValues);
  }
  void append(size_t file, float value) {
    pending_[file].push_back(value);
    if (pending_[file].size() >= kWriteValues) flush(file);
  }
  void flushAll() {
    for (size_t i = 0; i < pending_.size(); ++i) flush(i);
  }

private:
  void flush(size_t i) {
    std::vector<float>& p = pending_[i];
    if (p.empty()) return;
    auto* f = dynamic_cast<XFile*>(files_.objectAt(i));
    ThrowIfNil(f);
    const uint64_t want = p.size() * sizeof(float);
    // n goes in as the size wanted and comes back as the size written. A short write throws,
    // because a missing value would shift the later steps of that file in time.
    uint64_t n = want;
    f->writeBytes(p.data(), &n);
    ThrowIf(n != want, kXFileErrWriteData);
    p.clear();
  }

  const CfArray& files_;
  std::vector<std::vector<float>> pending_;
};

// The minimum and maximum of one step as a scan from its first value gives
// them: of equal values the first is kept, a NaN after the first is passed
// over. Taken lane by lane in vectors; where the order of the scan could show
// (a zero, which may be of either sign, or a NaN) the scan itself decides.
void stepMinMax(const float* v, float& mnOut, float& mxOut) {
  typedef float Lanes __attribute__((vector_size(16)));
  typedef int32_t Flags __attribute__((vector_size(16)));
  Lanes mn, mx;
  // Copied with memcpy because v need not be aligned to 16 bytes: it may point into a caller's
  // buffer at any frame.
  std::memcpy(&mn, v, sizeof mn);
  mx = mn;
  // Only a NaN differs from itself. The flags are gathered apart from the extremes, since a
  // comparison with a NaN is false and would let it pass unseen.
  Flags nan = mn != mn;
  // Four values per load, so kStep must be a multiple of four: a step of 32 is the load above and
  // seven more here.
  for (uint32_t k = 4; k < kStep; k += 4) {
    Lanes x;
    std::memcpy(&x, v + k, sizeof x);
    mn = x < mn ? x : mn;
    mx = x > mx ? x : mx;
    nan |= x != x;
  }
  float a = mn[0], b = mx[0];
  for (int i = 1; i < 4; ++i) {
    a = mn[i] < a ? mn[i] : a;
    b = mx[i] > b ? mx[i] : b;
  }
  // 0.0 and -0.0 compare equal, so which of them the lanes keep depends on the lane and not on the
  // position in the step. A zero result or a NaN therefore repeats the step one value at a time;
  // silent steps take this path.
  if ((nan[0] | nan[1] | nan[2] | nan[3]) != 0 || a == 0.0f || b == 0.0f) {
    a = b = v[0];
    for (uint32_t k = 1; k < kStep; ++k) {
      a = v[k] < a ? v[k] : a;
      b = v[k] > b ? v[k] : b;
    }
  }
  mnOut = a;
  mxOut = b;
}

// Per channel the minimum and maximum of each 32-frame step of the first
// `frames` frames; a last partial step is padded with zeros in the buffers.
// Each value also goes into the running point values.
void emitSteps(float* const* buffers, uint32_t channels, uint32_t frames, StepWriter& out, float* pointMin,
               float* pointMax) {
  // Rounds up to whole steps: 40 frames give (40 + 31) / 32 * 32 = 64, so 24 zeros are written
  // behind the frames. The buffers must have that room.
  const uint32_t padded = (frames + kStep - 1) / kStep * kStep;
  for (uint32_t c = 0; c < channels; ++c) {
    if (padded > frames) std::memset(buffers[c] + frames, 0, (padded - frames) * sizeof(float));
    for (uint32_t i = 0; i < padded; i += kStep) {
      float mn, mx;
      stepMinMax(buffers[c] + i, mn, mx);
      out.append(2 * c, mn);
      out.append(2 * c + 1, mx);
      // The fast replace passes null here, because it derives the RAM points from the finished
      // files afterwards.
      if (pointMin) {
        pointMin[c] = pointMin[c] < mn ? pointMin[c] : mn;
        pointMax[c] = pointMax[c] > mx ? pointMax[c] : mx;
      }
    }
  }
}

// Appends `count` values from byte `offset` of each old file to its new
// file; an old file that ends first ends its copy, as the end of the file.
OSStatus copyValues(const CfArray& oldFiles, const CfArray& newFiles, uint64_t offset, uint64_t count) {
  // Mind the units: offset counts bytes, count counts float values. Writing goes on where the last
  // write to the new file stopped, so two calls in a row join a head and a tail.
  std::vector<float> chunk(kCopyValues);
  for (size_t i = 0; i < oldFiles.count() && i < newFiles.count(); ++i) {
    auto* src = dynamic_cast<XFile*>(oldFiles.objectAt(i));
    auto* dst = dynamic_cast<XFile*>(newFiles.objectAt(i));
    ThrowIf(!src || !dst, kCXErrNilP);
    const uint64_t length = src->length();
    uint64_t at = offset, left = count;
    while (left > 0) {
      if (at >= length) break;
      // Bounded by the chunk, by what is left and by the end of the old file. With left = 10000
      // and a long enough file, the first read asks for 8192 * 4 = 32768 bytes and the second for
      // 1808 * 4 = 7232.
      uint64_t bytes = std::min<uint64_t>(std::min<uint64_t>(left, kCopyValues) * 4, length - at);
      const OSStatus s = src->readBytesAt(at, chunk.data(), &bytes);
      if (s == kEndOfFile) break;
      if (s != 0) return s;
      uint64_t written = bytes;
      dst->writeBytes(chunk.data(), &written);
      ThrowIf(written != bytes, kXFileErrWriteData);
      at += bytes;
      left -= std::min<uint64_t>(left, bytes / 4);
      if (bytes % 4 != 0) break;
    }
  }
  return 0;
}

// Reads `ask` frames at `position` in as many reads as the file needs: an
// edited file ends a read at the end of each section, and a step must not be
// split between two reads.
OSStatus readFully(XPhysicalAudioFile& pf, XAudioFileBuffers& b, std::vector<float*>& at, uint64_t position,
                   uint32_t ask, uint32_t* got) {
  const uint32_t channels = b.numOfChannels();
  at.resize(channels);
  *got = 0;
  OSStatus s = 0;
  while (*got < ask) {
    // Each pass writes behind the frames already there, so the sections follow each other in the
    // buffer without a gap.
    for (uint32_t c = 0; c < channels; ++c) at[c] = b.bufferArray()[c] + *got;
    uint32_t n = 0;
    s = pf.readSync(at.data(), channels, ask - *got, position + *got, &n, false);
    // Bounds the reported count, so that *got cannot pass ask and the pointers stay inside the
    // buffers.
    n = std::min(n, ask - *got);
    *got += n;
    if (s != 0 || n == 0) break;
  }
  // Frames delivered before the end of the file count as success; the end is reported only when
  // nothing was read. Callers see a shortage in *got.
  if (s == kEndOfFile && *got > 0) s = 0;
  return s;
}

Ref<XError> undoError(OSStatus code, const char* description) { return XError::make(code, description); }

}  // namespace

// ---- building from passing samples ----

struct XAudioFileOverview::Builder::State {
  State(const CfArray& files, XOverviewBuffer& ram, uint32_t channels)
      : writer(files),
        ram(ram),
        channels(channels),
        staging(channels, std::vector<float>(kPoint)),
        block(channels),
        pointMin(channels),
        pointMax(channels),
        one(2 * size_t(channels)),
        src(2 * size_t(channels)) {
    // src points into one, so that vector must keep its size for the life of the state.
    for (uint32_t i = 0; i < 2 * channels; ++i) src[i] = &one[i];
  }

  // One RAM point and its steps from `frames` (at most a point's) frames;
  // a partial last step is padded with zeros in the buffers.
  void emitPoint(float* const* from, uint32_t frames) {
    // Start at the opposite extremes, so that samples between -1 and 1 replace them.
    std::fill(pointMin.begin(), pointMin.end(), 1.0f);
    std::fill(pointMax.begin(), pointMax.end(), -1.0f);
    emitSteps(from, channels, frames, writer, pointMin.data(), pointMax.data());
    for (uint32_t c = 0; c < channels; ++c) {
      one[2 * c] = pointMin[c];
      one[2 * c + 1] = pointMax[c];
    }
    // The RAM buffer may have been sized from an estimated length. Points past its end still reach
    // the step files and pointIndex goes on counting; the constructor that takes a Builder then
    // derives the points from the files.
    if (pointIndex < ram.bufferLength()) {
      // Locked for one point at a time, so a drawing thread need not wait for the whole build.
      XLockGuard guard(ram);
      ram.fillMinMaxBuffer(src.data(), channels, 1, pointIndex);
    }
    ++pointIndex;
  }

  StepWriter writer;
  XOverviewBuffer& ram;
  uint32_t channels;
  uint32_t pointIndex = 0;
  uint32_t staged = 0;
  std::vector<std::vector<float>> staging;
  std::vector<float*> block;
  std::vector<float> pointMin, pointMax, one;
  std::vector<const float*> src;
};

XAudioFileOverview::Builder::Builder(const Ref<CfArray>& files, const Ref<XOverviewBuffer>& ram, uint32_t channels)
    : files_(files), ram_(ram) {
  // Exactly two files per channel are required, as emitSteps() appends to 2 * c and 2 * c + 1
  // without a test.
  ThrowIf(!files || !ram || channels == 0 || files->count() != 2 * size_t(channels), kCXErrParam);
  // The state refers to the array and the buffer without owning them; files_ and ram_ keep both
  // alive.
  state_ = std::make_shared<State>(*files_, *ram_, channels);
}

Ref<XOverviewBuffer> XAudioFileOverview::Builder::newRAMOverview(uint32_t channels, uint64_t frames) {
  const uint64_t points = ramPointsFor(frames);
  // The buffer takes a 32-bit length, so a larger count is refused rather than reduced to its low
  // bits.
  ThrowIf(points > std::numeric_limits<uint32_t>::max(), kCXErrParam);
  return makeRef<XOverviewBuffer>(channels, uint32_t(points), 0, int32_t(kPoint));
}

// Cuts blocks of any size into points counted from the first frame added, so the result does not
// depend on how the caller splits the audio. With blocks of 1500 and 1000 frames, 1024 go out in
// place and 476 are staged; then 548 fill that point up and 452 are staged.
void XAudioFileOverview::Builder::add(const float* const* channels, uint32_t frames) {
  State& s = *state_;
  uint32_t done = 0;
  while (done < frames) {
    if (s.staged == 0 && frames - done >= kPoint) {
      // A whole point is read in place: only a partial step is padded.
      for (uint32_t c = 0; c < s.channels; ++c) s.block[c] = const_cast<float*>(channels[c]) + done;
      // emitSteps() writes to its buffers only to pad, and a full point is a whole number of
      // steps, so the caller's const samples stay unchanged.
      s.emitPoint(s.block.data(), kPoint);
      done += kPoint;
      continue;
    }
    const uint32_t k = std::min(kPoint - s.staged, frames - done);
    for (uint32_t c = 0; c < s.channels; ++c)
      std::memcpy(s.staging[c].data() + s.staged, channels[c] + done, k * sizeof(float));
    s.staged += k;
    done += k;
    if (s.staged == kPoint) {
      for (uint32_t c = 0; c < s.channels; ++c) s.block[c] = s.staging[c].data();
      s.emitPoint(s.block.data(), kPoint);
      s.staged = 0;
    }
  }
  added_ += frames;
}

// Belongs after the last add(): a staged remainder becomes a shorter last point, and frames added
// later would start a new point behind it. Until this has run, the step files may lack values that
// the writer still holds.
void XAudioFileOverview::Builder::finish() {
  State& s = *state_;
  if (s.staged > 0) {
    for (uint32_t c = 0; c < s.channels; ++c) s.block[c] = s.staging[c].data();
    s.emitPoint(s.block.data(), s.staged);
    s.staged = 0;
  }
  s.writer.flushAll();
}

// Tries the project's stored files first and builds from the audio when they are absent or do not
// fit. A build that fails leaves shouldRebuildOverviews_ as it was.
XAudioFileOverview::XAudioFileOverview(XPhysicalAudioFile* physicalAudioFile, XAudioFileFactory* audioFileFactory)
    : physicalAudioFile_(physicalAudioFile),
      audioFileFactory_(audioFileFactory),
      overviewFiles_(CfArray::make()),
      mRAMOverviewBuffer_(makeRef<XOverviewBuffer>(
          physicalAudioFile ? physicalAudioFile->numOfChannels() : 0,
          uint32_t(ramPointsFor(physicalAudioFile ? physicalAudioFile->numOfFrames() : 0)), 0, int32_t(kPoint))) {
  if (audioFileFactory && physicalAudioFile && audioFileFactory->projectOverviewFilesExist(physicalAudioFile)) {
    Ref<CfArray> stored = CfArray::make();
    if (audioFileFactory->projectOverviewFiles(physicalAudioFile, stored.get())) {
      // storedFilesAreComplete() looks at overviewFiles_, so the list is installed before it is
      // known to fit and replaced by an empty one if it does not.
      overviewFiles_ = stored;
      // Stored files are found by name only: another file of the same name
      // may have written them, so they must fit this file exactly.
      if (storedFilesAreComplete()) {
        updateRAMOverview();
        return;
      }
    }
    overviewFiles_ = CfArray::make();
  }
  if (physicalAudioFile) {
    if (Ref<CfArray> files = newTempOverviewFiles(physicalAudioFile->numOfChannels())) overviewFiles_ = files;
  }
  prepareAll();
}

// Takes over the files and RAM points of a Builder without reading the audio again. finish() must
// have been called, as nothing here writes the values still held back. If the frame count, channel
// count or number of files differs from the audio file, the Builder's result is dropped and the
// overview is built from the audio.
XAudioFileOverview::XAudioFileOverview(XPhysicalAudioFile* physicalAudioFile, XAudioFileFactory* audioFileFactory,
                                       const Builder& built)
    : physicalAudioFile_(physicalAudioFile),
      audioFileFactory_(audioFileFactory),
      overviewFiles_(CfArray::make()),
      mRAMOverviewBuffer_(built.ramOverview()) {
  const uint32_t channels = physicalAudioFile ? physicalAudioFile->numOfChannels() : 0;
  Ref<CfArray> files = built.files();
  if (physicalAudioFile && mRAMOverviewBuffer_ && files && built.numOfFrames() == physicalAudioFile->numOfFrames() &&
      mRAMOverviewBuffer_->numOfChannels() == channels && files->count() == 2 * size_t(channels)) {
    overviewFiles_ = files;
    shouldRebuildOverviews_ = false;
    // Built on a length the source only suggested: the points come from the files.
    if (mRAMOverviewBuffer_->bufferLength() != ramPointsFor(physicalAudioFile->numOfFrames())) updateRAMOverview();
    return;
  }
  // After a mismatch the adopted buffer may be null or have the wrong shape, so a new one is made
  // before prepareAll() fills it.
  mRAMOverviewBuffer_ = makeRef<XOverviewBuffer>(
      channels, uint32_t(ramPointsFor(physicalAudioFile ? physicalAudioFile->numOfFrames() : 0)), 0, int32_t(kPoint));
  if (physicalAudioFile) {
    if (Ref<CfArray> fresh = newTempOverviewFiles(channels)) overviewFiles_ = fresh;
  }
  prepareAll();
}

XAudioFileOverview::~XAudioFileOverview() {
  for (size_t i = 0; i < overviewFiles_->count(); ++i)
    if (XFile* f = overviewFile(i)) f->close();
}

bool XAudioFileOverview::useFastRebuildForGraphicOvrw() { return gUseFastRebuild.load(); }
void XAudioFileOverview::setUseFastRebuildForGraphicOvrw(bool fast) { gUseFastRebuild.store(fast); }

// Held weakly, because the audio file owns this overview; null once the file is gone.
Ref<XPhysicalAudioFile> XAudioFileOverview::physicalAudioFile() const { return physicalAudioFile_.lock(); }
Ref<XAudioFileFactory> XAudioFileOverview::audioFileFactory() const { return audioFileFactory_.lock(); }
void XAudioFileOverview::setAudioFileFactory(const Ref<XAudioFileFactory>& f) {
  audioFileFactory_ = WeakRef<XAudioFileFactory>(f);
}
// Null becomes an empty array, so the other methods can use overviewFiles_ without testing it.
void XAudioFileOverview::setOverviewFiles(const Ref<CfArray>& files) {
  overviewFiles_ = files ? files : CfArray::make();
}

XFile* XAudioFileOverview::overviewFile(size_t i) const { return dynamic_cast<XFile*>(overviewFiles_->objectAt(i)); }

// The peak and edit methods index 2 * c and 2 * c + 1 and use the files without a test of their
// own; this check is what makes that hold.
void XAudioFileOverview::checkFileList(uint32_t channels) const {
  ThrowIf(channels == 0 || overviewFiles_->count() != 2 * size_t(channels), kCXErrAsrt);
  for (size_t i = 0; i < overviewFiles_->count(); ++i) ThrowIf(!overviewFile(i), kCXErrAsrt);
}

bool XAudioFileOverview::storedFilesAreComplete() const {
  Ref<XPhysicalAudioFile> f = physicalAudioFile();
  if (!f) return false;
  const uint32_t channels = f->numOfChannels();
  if (channels == 0 || overviewFiles_->count() != 2 * size_t(channels)) return false;
  // One float per started step: 100 frames give (100 + 31) / 32 = 4 values, or 16 bytes.
  const uint64_t bytes = (f->numOfFrames() + kStep - 1) / kStep * sizeof(float);
  for (size_t i = 0; i < overviewFiles_->count(); ++i) {
    XFile* file = overviewFile(i);
    if (!file || !file->isFileOpen() || file->length() != bytes) return false;
  }
  return true;
}

void XAudioFileOverview::fitRAMOverview(uint32_t channels, uint64_t frames) {
  const uint64_t points = ramPointsFor(frames);
  ThrowIf(points > std::numeric_limits<uint32_t>::max(), kCXErrParam);
  // A buffer of the right shape is left alone and keeps its old points until new ones overwrite
  // them, so it can still be drawn from during a rebuild. Resizing needs the lock, since the RAM
  // path holds it while it reads the arrays.
  if (mRAMOverviewBuffer_->bufferLength() != points || mRAMOverviewBuffer_->numOfChannels() != channels) {
    XLockGuard guard(*mRAMOverviewBuffer_);
    mRAMOverviewBuffer_->initBuffer(channels, uint32_t(points));
    mRAMOverviewBuffer_->setFramesPerPixelID(int32_t(kPoint));
  }
}

Ref<CfArray> XAudioFileOverview::newTempOverviewFiles(uint32_t channels) const {
  Ref<CfArray> files = CfArray::make();
  for (uint32_t i = 0; i < 2 * channels; ++i) {
    Ref<XFile> f = XAudioFileFactory::newTempOverviewFile();
    // All or nothing: one file that cannot be made drops the list, so callers never get a partial
    // set.
    if (!f) return {};
    files->appendObject(f);
  }
  return files;
}

XPhysicalAudioFile& XAudioFileOverview::file() const {
  XPhysicalAudioFile* f = physicalAudioFile_.lock().get();
  ThrowIfNil(f);
  return *f;  // the file owns this overview, so it outlives the call
}

// ---- peak requests ----

OSStatus XAudioFileOverview::overviews(XOverviewBuffer* req, uint64_t n) {
  if (n == 0) return 0;
  try {
    ThrowIfNil(req);
    // Cleared first, because the step-file and audio paths leave pixels past the end of the audio
    // untouched.
    req->emptyBuffers();
    const float f = req->numOfFramesPerPixel();
    if (f == 0) return 0;
    OSStatus s;
    // Picks the coarsest data that is still fine enough: 2000 frames per pixel use the RAM points,
    // 100 the step files and 10 the samples. The order of the tests matters, since the first two
    // paths floor their width to whole points or steps and would get 0 at a finer zoom.
    if (f >= float(kPoint))
      s = getOverviewsFromRAMOvrw(req, n);
    else if (f >= float(kStep))
      s = getOverviewsFromFileOvrw(req, n);
    else
      s = getOverviewsFromFile(req, n);
    // Throwing the status sends it through the catch below, so returned and thrown failures are
    // logged alike.
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    SystemLogf("ERROR into overviews: %d", int(e.GetCode()));
    return e.GetCode();
  }
}

OSStatus XAudioFileOverview::getOverviewsFromRAMOvrw(XOverviewBuffer* req, uint64_t n) {
  try {
    ThrowIfNil(req);
    const double w0 = std::trunc(double(req->numOfFramesPerPixel()));
    if (w0 < 1) return 0;
    XOverviewBuffer& ram = *mRAMOverviewBuffer_;
    ThrowIf(ram.framesPerPixelID() == 0, kCXErrIErr);
    ThrowIfNil(req->bufferArray());
    // Points per pixel with the fraction kept: 1536.7 frames are truncated to 1536 and give s =
    // 1.5.
    const double s = w0 / double(kPoint);
    XLockGuard guard(ram);
    const double L = double(ram.bufferLength());
    // Rounds the start down to a whole pixel counted from the beginning of the file, so scrolling
    // does not regroup the points. With s = 1.5, from = 4000 is point 3.9 and pixel 2.6, which
    // gives P0 = 2 * 1.5 = 3.
    const double P0 = std::min(std::floor(double(req->from()) / double(kPoint) / s) * s, L);
    const uint64_t pixels = std::min<uint64_t>(n, req->bufferLength());
    // The number of pixels the stored points can fill. For L = 10, P0 = 3, s = 1.5 and n = 8, 3 +
    // 12 passes L, so C = floor(7 / 1.5) = 4 and the remaining pixels become zero.
    const uint64_t C = (P0 + std::floor(double(n) * s) <= L) ? n : uint64_t(std::floor((L - P0) / s));
    const uint32_t channels = std::min(req->numOfChannels(), ram.numOfChannels());
    for (uint32_t c = 0; c < req->numOfChannels(); ++c) {
      float* mins = req->bufferArray()[2 * c];
      float* maxs = req->bufferArray()[2 * c + 1];
      uint64_t i = 0;
      if (c < channels && ram.bufferArray()) {
        const float* rmin = ram.bufferArray()[2 * c];
        const float* rmax = ram.bufferArray()[2 * c + 1];
        double p = P0;
        uint64_t w = uint64_t(std::floor(s));
        for (; i < C && i < pixels; ++i) {
          bool last = false;
          // Narrows the last pixel to the points that remain, so that at + w cannot pass the end
          // of the RAM arrays.
          if (p + double(w) > L) {
            w = p < L ? uint64_t(std::floor(L - p)) : 0;
            last = true;
          }
          if (w > 0) {
            const uint64_t at = uint64_t(std::floor(p));
            mins[i] = XNumericalUtilities::bufferMin(rmin + at, uint32_t(w));
            maxs[i] = XNumericalUtilities::bufferMax(rmax + at, uint32_t(w));
          }
          if (last) {
            ++i;
            break;
          }
          p += s;
        }
      }
      // Covers the pixels past the end as well as whole channels that the RAM buffer does not
      // have.
      for (; i < pixels; ++i) mins[i] = maxs[i] = 0;
    }
    req->setNumOfValidPixels(n);
    return 0;
  } catch (const CXException& e) {
    ReportError("getOverviewsFromRAMOvrw", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileOverview::getOverviewsFromFileOvrw(XOverviewBuffer* req, uint64_t n) {
  try {
    ThrowIfNil(req);
    const float f = req->numOfFramesPerPixel();
    if (n == 0 || f == 0) return 0;
    const uint32_t channels = file().numOfChannels();
    ThrowIf(req->numOfChannels() != channels, kCXErrIErr);
    ThrowIfNil(req->bufferArray());
    checkFileList(channels);
    // Each pixel is q values wide and starts at i * f / 32 values, keeping
    // the fraction: with whole q steps alone the picture would drift from
    // the time ruler at every zoom that is not a multiple of 32.
    const double stride = double(std::trunc(f)) / double(kStep);
    const uint64_t q = uint64_t(std::floor(stride));
    // For f = 48 the stride is 1.5 and q is 1, so ten pixels need floor(9 * 1.5) + 1 = 14 values.
    const uint64_t N = uint64_t(std::floor(double(n - 1) * stride)) + q;
    // Zeroed because a pixel that begins before the end of the data may run past it: the loop
    // below tests only its first value against V, and the rest then reads as silence. N includes
    // all q values of pixel n - 1, which keeps the loop inside the array.
    std::vector<float> scratch(2 * size_t(channels) * N, 0.0f);
    // Byte offset of the step that holds the first frame: frame 100 lies in step 3, at byte 12.
    const uint64_t B = uint64_t(std::floor(double(req->from()))) / kStep * 4;
    OSStatus status = 0;
    for (uint32_t c = 0; c < channels; ++c) {
      XFile* minFile = overviewFile(2 * c);
      XFile* maxFile = overviewFile(2 * c + 1);
      int64_t count = int64_t(N * 4);
      const int64_t minLength = int64_t(minFile->length());
      // Clips the request to the end of the file. A start behind the end makes count negative and
      // returns with the pixels still cleared; a start exactly at the end leaves V at 0, so no
      // pixel is set.
      if (int64_t(B) + count > minLength) count = minLength - int64_t(B);
      if (count < 0) return 0;
      float* smin = scratch.data() + 2 * size_t(c) * N;
      float* smax = smin + N;
      uint64_t got = 0, V = 0;
      if (count > 0) {
        got = uint64_t(count);
        const OSStatus sMin = minFile->readBytesAt(B, smin, &got);
        if (sMin != 0) status = sMin;
        got = uint64_t(count);
        status = maxFile->readBytesAt(B, smax, &got);
        V = status == 0 ? got / 4 : 0;
      }
      float* mins = req->bufferArray()[2 * c];
      float* maxs = req->bufferArray()[2 * c + 1];
      for (uint64_t i = 0; i < n && i < req->bufferLength(); ++i) {
        const uint64_t first = uint64_t(std::floor(double(i) * stride));
        if (first >= V) break;
        float mn = 1.0f, mx = -1.0f;
        for (uint64_t k = first; k < first + q; ++k) {
          mn = std::min(mn, smin[k]);
          mx = std::max(mx, smax[k]);
        }
        mins[i] = mn;
        maxs[i] = mx;
      }
    }
    req->setNumOfValidPixels(n);
    return status;
  } catch (const CXException& e) {
    ReportError("getOverviewsFromFileOvrw", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileOverview::getOverviewsFromFile(XOverviewBuffer* req, uint64_t n) {
  try {
    Ref<XPhysicalAudioFile> pf = physicalAudioFile();
    ThrowIf(!pf || !req, kCXErrNilP);
    const uint32_t channels = pf->numOfChannels();
    ThrowIf(req->numOfChannels() != channels, kCXErrIErr);
    ThrowIfNil(req->bufferArray());
    float f = req->numOfFramesPerPixel();
    const uint64_t total = pf->numOfFrames();
    uint64_t s = uint64_t(std::floor(double(req->from())));
    // Written as !(f > 0) so that a NaN is turned away together with zero and negative values.
    if (!(f > 0) || s >= total || n == 0) return 0;
    uint64_t w, r, F;
    if (f >= 1) {
      w = uint64_t(std::floor(f));
      r = 1;
      F = uint64_t(std::floor(float(n) * f));
    } else {
      // Below one frame per pixel each frame is repeated over r pixels: f = 0.25 gives r = 4, and
      // n = 10 reads F = 3 frames. Those fill 12 pixels, so the request's buffer needs room beyond
      // n or the check in the loop throws.
      r = uint64_t(std::floor(1.0f / f));
      F = (n + r - 1) / r;
      f = 1;
      w = 1;
    }
    ThrowIf(F == 0 || F > std::numeric_limits<uint32_t>::max(), kCXErrParam);
    Ref<XAudioFileBuffers> buffers = makeRef<XAudioFileBuffers>(channels, uint32_t(F));
    ThrowIfNil(buffers->bufferArray());
    buffers->setAccumulate(false);
    std::vector<float*> at;
    uint64_t p = 0;
    OSStatus status = 0;
    for (;;) {
      const uint32_t ask = uint32_t(std::min<uint64_t>(F, total - s));
      uint32_t delivered = 0;
      status = readFully(*pf, *buffers, at, s, ask, &delivered);
      const uint64_t G = delivered;
      uint64_t k = 0;
      // Takes only pixels whose frames are all present. As s moves on by k alone, frames left over
      // here are read again at the start of a following pass.
      while (k + uint64_t(f) <= G && w <= G - k) {
        ThrowIf(p + r > req->bufferLength(), kCXErrAsrt);
        for (uint32_t c = 0; c < channels; ++c) {
          float mn, mx;
          XNumericalUtilities::bufferMinMax(buffers->bufferArray()[c] + k, uint32_t(w), &mn, &mx);
          for (uint64_t j = 0; j < r; ++j) {
            req->bufferArray()[2 * c][p + j] = mn;
            req->bufferArray()[2 * c + 1][p + j] = mx;
          }
        }
        p += r;
        k = uint64_t(std::floor(double(k) + double(f)));
      }
      s += k;
      req->setNumOfValidPixels(p);
      // Another pass follows only when a read was short, brought frames and gave no error. p
      // counts the pixels over all passes.
      if (!(status == 0 && G > 0 && G < ask && s < total && p < n)) break;
    }
    return status == kEndOfFile ? 0 : status;
  } catch (const CXException& e) {
    ReportError("getOverviewsFromFile", e.GetCode());
    return e.GetCode();
  }
}

// ---- building ----

OSStatus XAudioFileOverview::prepareAll() {
  if (!physicalAudioFile()) return kCXErrIErr;
  return rebuildGraphicOverview(0, physicalAudioFile()->numOfFrames());
}

OSStatus XAudioFileOverview::rebuildGraphicOverview() {
  Ref<XPhysicalAudioFile> f = physicalAudioFile();
  if (!f) return 0;
  return rebuildGraphicOverview(0, f->numOfFrames());
}

// Reads the audio from the first frame to the last, whatever range is passed, and fills new step
// files and the RAM points in one run. If reading stops early, the steps gathered so far are still
// written, the status is returned and shouldRebuildOverviews_ keeps its value.
OSStatus XAudioFileOverview::rebuildGraphicOverview(uint64_t, uint64_t) {
  Ref<XProgress> progress = XProgress::defaultProgress();
  bool started = false;
  try {
    Ref<XPhysicalAudioFile> pf = physicalAudioFile();
    ThrowIfNil(pf.get());
    const uint32_t channels = pf->numOfChannels();
    const uint64_t total = pf->numOfFrames();
    ThrowIf(channels == 0, kCXErrAsrt);
    fitRAMOverview(channels, total);
    // New files are made instead of overwriting the old ones, because an undo step may still name
    // those by path.
    Ref<CfArray> files = newTempOverviewFiles(channels);
    ThrowIfNil(files.get());
    overviewFiles_ = files;
    for (size_t i = 0; i < files->count(); ++i) overviewFile(i)->setMarker(0);

    const uint64_t points = ramPointsFor(total);
    if (progress) {
      progress->progressSet(int64_t(points), "Rebuilding the overview", "Cycles to process", false);
      progress->progressStart(true);
      // Remembered so that both exits call progressEnd(), but only after a progressStart().
      started = true;
    }
    Ref<XAudioFileBuffers> buffers = makeRef<XAudioFileBuffers>(channels, kRebuildReadFrames);
    ThrowIfNil(buffers->bufferArray());
    buffers->setAccumulate(false);
    Builder builder(files, mRAMOverviewBuffer_, channels);
    std::vector<float*> readAt;
    uint64_t position = 0, reads = 0;
    OSStatus status = 0;
    while (position < total) {
      const uint32_t ask = uint32_t(std::min<uint64_t>(kRebuildReadFrames, total - position));
      uint32_t G = 0;
      status = readFully(*pf, *buffers, readAt, position, ask, &G);
      // Added before the status is looked at, so frames delivered ahead of an error are kept.
      // Reads of uneven length need no care here, as Builder stages what does not fill a point.
      builder.add(buffers->bufferArray(), G);
      if (progress) progress->progressUpdate(int64_t(reads));
      // Progress counts points: a full read of 65536 frames adds 64, a last one of 1500 frames
      // adds 2.
      reads += (G + kPoint - 1) / kPoint;
      position += G;
      if (status != 0 || G == 0) {
        // Nothing read before the announced length is an end of file, so that the caller does not
        // take the overview for a complete one.
        if (G == 0 && status == 0) status = kEndOfFile;
        break;
      }
    }
    builder.finish();
    if (position >= total && status == 0) {
      shouldRebuildOverviews_ = false;
      SystemLog("shouldRebuildOverviews = NO");
    }
    if (started) progress->progressEnd();
    return status;
  } catch (const CXException& e) {
    if (started) progress->progressEnd();
    ReportError("rebuildGraphicOverview", e.GetCode());
    return e.GetCode();
  }
}

// Derives the points from the step files without reading the audio, for use once the list of files
// has been replaced. Failures are reported, not returned.
void XAudioFileOverview::updateRAMOverview() {
  try {
    Ref<XPhysicalAudioFile> pf = physicalAudioFile();
    ThrowIfNil(pf.get());
    const uint32_t channels = pf->numOfChannels();
    checkFileList(channels);
    const uint64_t total = pf->numOfFrames();
    fitRAMOverview(channels, total);
    for (size_t i = 0; i < overviewFiles_->count(); ++i) overviewFile(i)->setMarker(0);
    const uint64_t points = ramPointsFor(total);
    // Points past the last step value keep these zeros, such as the additional one for a length
    // that is a multiple of 1024.
    std::vector<std::vector<float>> pts(2 * size_t(channels), std::vector<float>(points, 0.0f));
    std::vector<float> values;
    for (size_t i = 0; i < 2 * size_t(channels); ++i) {
      XFile* f = overviewFile(i);
      const uint64_t length = f->length() / 4 * 4;
      values.assign(length / 4, 0.0f);
      uint64_t got = length;
      if (length > 0) {
        const OSStatus s = f->readBytesAt(0, values.data(), &got);
        ThrowIf(s != 0, s);
      }
      const uint64_t V = got / 4;
      const bool isMin = i % 2 == 0;
      // With V = 100 values, points 0 to 2 take 32 values each and point 3 takes the last 4,
      // starting at 96.
      for (uint64_t k = 0; k < points && k * kStepsPerPoint < V; ++k) {
        const uint64_t first = k * kStepsPerPoint;
        const uint32_t count = uint32_t(std::min<uint64_t>(kStepsPerPoint, V - first));
        pts[i][k] = isMin ? XNumericalUtilities::bufferMin(values.data() + first, count)
                          : XNumericalUtilities::bufferMax(values.data() + first, count);
      }
    }
    std::vector<const float*> src(pts.size());
    for (size_t i = 0; i < pts.size(); ++i) src[i] = pts[i].data();
    // The file reads are done by now, so a drawing thread waits only for the copy.
    XLockGuard guard(*mRAMOverviewBuffer_);
    const OSStatus s = mRAMOverviewBuffer_->fillMinMaxBuffer(src.data(), channels, uint32_t(points), 0);
    ThrowIf(s != 0, s);
  } catch (const CXException& e) {
    ReportError("XAudioFileOverview updateRAMOverview", e.GetCode());
  }
}

// ---- edits ----

OSStatus XAudioFileOverview::cutGraphicOverview(uint64_t from, uint64_t to) {
  if (!physicalAudioFile()) return kCXErrIErr;
  // Set before the edit and left set by the fast path, whose joins are exact only to a step of 32
  // frames. A complete rebuild clears it.
  shouldRebuildOverviews_ = true;
  if (useFastRebuildForGraphicOvrw()) return cutGraphicOverviewFast(from, to);
  return rebuildGraphicOverview(from, physicalAudioFile()->numOfFrames());
}

OSStatus XAudioFileOverview::cutGraphicOverviewFast(uint64_t from, uint64_t to) {
  try {
    shouldRebuildOverviews_ = true;
    XPhysicalAudioFile& pf = file();
    const uint32_t channels = pf.numOfChannels();
    const uint64_t T = pf.numOfFrames();
    ThrowIf(T < from, kCXErrParam);
    checkFileList(channels);
    // The audio file already has its length after the cut, so R counts the frames that followed
    // the removed range. Cutting 1000 to 3000 out of 10000 leaves T = 8000 and R = 7000: 31 head
    // values are copied, then 218 from value 93 on.
    const uint64_t R = T - from;
    Ref<CfArray> fresh = newTempOverviewFiles(channels);
    ThrowIfNil(fresh.get());
    OSStatus status = 0;
    if (from >= kStep) status = copyValues(*overviewFiles_, *fresh, 0, from / kStep);
    if (R >= kStep && status == 0) status = copyValues(*overviewFiles_, *fresh, to / kStep * 4, R / kStep);
    // Must precede the update, which reads the step values through overviewFiles_.
    setOverviewFiles(fresh);
    updateRAMOverview();
    return status;
  } catch (const CXException& e) {
    ReportError("XAudioFileOverview cutGraphicOverviewFast", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileOverview::replaceGraphicOverview(uint64_t from, uint64_t to, uint64_t numOfFrames) {
  Ref<XPhysicalAudioFile> pf = physicalAudioFile();
  if (!pf) return kCXErrIErr;
  shouldRebuildOverviews_ = true;
  // Old steps of another channel count cannot be joined to new ones, so the whole audio is read
  // again.
  if (pf->numOfChannels() != mRAMOverviewBuffer_->numOfChannels()) return rebuildGraphicOverview();
  if (useFastRebuildForGraphicOvrw()) return replaceGraphicOverviewFast(from, to, numOfFrames);
  return rebuildGraphicOverview(from, pf->numOfFrames());
}

// Joins three parts in new files: the old steps before from, steps computed from the new frames of
// the changed audio, and the old steps starting at to, a position in the audio before the edit.
// Equal from and to make an insertion; numOfFrames = 0 only removes.
OSStatus XAudioFileOverview::replaceGraphicOverviewFast(uint64_t from, uint64_t to, uint64_t numOfFrames) {
  try {
    shouldRebuildOverviews_ = true;
    XPhysicalAudioFile& pf = file();
    const uint32_t channels = pf.numOfChannels();
    const uint64_t T = pf.numOfFrames();
    ThrowIf(T < from, kCXErrParam);
    checkFileList(channels);
    Ref<CfArray> fresh = newTempOverviewFiles(channels);
    ThrowIfNil(fresh.get());
    OSStatus status = 0;
    const uint64_t head = from / kStep;
    if (from >= kStep) status = copyValues(*overviewFiles_, *fresh, 0, head);
    if (numOfFrames > 0 && status == 0) {
      // The new values start on the step that holds `from`, so they line up
      // with the head: the step's frames before `from` are read again.
      uint64_t position = head * kStep;
      // For from = 1000 and 500 new frames, head is 31 and position 992, so left = 8 + 500 = 508
      // frames, which are padded to 16 steps.
      uint64_t left = (from - position) + numOfFrames;
      Ref<XAudioFileBuffers> buffers = makeRef<XAudioFileBuffers>(channels, kPoint);
      ThrowIfNil(buffers->bufferArray());
      buffers->setAccumulate(false);
      StepWriter writer(*fresh);
      std::vector<float*> readAt;
      while (left > 0 && position < T) {
        const uint32_t ask = uint32_t(std::min<uint64_t>(left, kPoint));
        uint32_t G = 0;
        status = readFully(pf, *buffers, readAt, position, ask, &G);
        emitSteps(buffers->bufferArray(), channels, G, writer, nullptr, nullptr);
        position += G;
        left -= G;
        if (status != 0 || G == 0) break;
      }
      // Has to come before the tail is copied: values still held back would otherwise land behind
      // it, out of order.
      writer.flushAll();
    }
    if (status == 0) {
      const uint64_t tail = to / kStep * 4;
      // The count is far beyond the length of a real file, so the copy runs to the end of each old
      // file.
      status = copyValues(*overviewFiles_, *fresh, tail, std::numeric_limits<uint64_t>::max() / 8);
    }
    setOverviewFiles(fresh);
    updateRAMOverview();
    return status;
  } catch (const CXException& e) {
    ReportError("XAudioFileOverview cutGraphicOverviewFast", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XAudioFileOverview::saveAudioFileOverviews() {
  try {
    Ref<XAudioFileFactory> factory = audioFileFactory();
    ThrowIfNil(factory.get());
    Ref<XPhysicalAudioFile> pf = physicalAudioFile();
    // A refusal by the factory becomes an error code, just as a factory that is gone does.
    ThrowIf(!factory->replaceProjectOverviewFiles(pf.get(), overviewFiles_.get()), kCXErrAsrt);
    return 0;
  } catch (const CXException& e) {
    ReportError("XAudioFileOverview saveAudioFileOverviews", e.GetCode());
    return e.GetCode();
  }
}

// ---- undo ----

bool XAudioFileOverview::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    // Records paths, not peak values. That is enough because edits write their results to new
    // files and leave the old ones as they were.
    Ref<CfDictionary> entry = CfDictionary::make(true);
    Ref<CfArray> paths = CfArray::make();
    // The step keeps the scratch files it names on disk until it goes.
    Ref<CfArray> leases = CfArray::make();
    for (size_t i = 0; i < overviewFiles_->count(); ++i) {
      XFile* f = overviewFile(i);
      ThrowIfNil(f);
      paths->appendObject(CfString::fromUTF8(f->fullPathName()));
      if (Ref<XTemporaryFileLease> lease = XTemporaryFileLease::of(f->url().get())) leases->appendObject(lease);
    }
    entry->setObject("numOfOverviewFiles", CfNumber::fromInt64(int64_t(overviewFiles_->count())));
    entry->setObject("overviewFilesPaths", paths);
    if (leases->count() > 0) entry->setObject(kOverviewLeasesKey, leases);
    // Set last, so that a failure above leaves no half-filled entry in state.
    state.setObject("XAudioFileOverview", entry);
    return true;
  } catch (const CXException& e) {
    if (error) *error = undoError(e.GetCode(), "Unknown Error");
    return false;
  }
}

bool XAudioFileOverview::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    auto* entry = dynamic_cast<CfDictionary*>(state.objectForKey("XAudioFileOverview"));
    auto* count = entry ? dynamic_cast<CfNumber*>(entry->objectForKey("numOfOverviewFiles")) : nullptr;
    auto* paths = entry ? dynamic_cast<CfArray*>(entry->objectForKey("overviewFilesPaths")) : nullptr;
    // Tested before anything is changed, so an unusable entry leaves the current files in place.
    if (!entry || !count || !paths) {
      if (error) *error = undoError(0, "Invalid Data in [XAudioFileOverview doUndoState]");
      return false;
    }
    const int64_t stored = count->int64Value();
    // An equal number of files is exchanged one by one, which keeps those open that did not
    // change. A different number, as after a change of channels, starts a new list.
    const bool sameCount = stored == int64_t(overviewFiles_->count());
    if (!sameCount) overviewFiles_ = CfArray::make();
    if (stored >= 0 && int64_t(paths->count()) == stored) {
      for (size_t i = 0; i < paths->count(); ++i) {
        auto* p = dynamic_cast<CfString*>(paths->objectAt(i));
        ThrowIfNil(p);
        Ref<CfURL> url = CfURL::fromFilePath(p->toUTF8());
        ThrowIf(!url || !XFileUtilities::existsOnDisk(url.get()), kCXErrIErr);
        if (sameCount) {
          XFile* current = overviewFile(i);
          if (current && XFileUtilities::compareURLs(url.get(), current->url().get())) continue;
          Ref<XFile> replacement = makeRef<XFile>(url.get(), 3);
          // Tested before the current file is closed, so a replacement that cannot be opened
          // leaves this entry usable.
          ThrowIf(!replacement->isFileOpen(), kCXErrIErr);
          if (current) current->close();
          overviewFiles_->set(i, replacement.get());
        } else {
          Ref<XFile> added = makeRef<XFile>(url.get(), 3);
          ThrowIf(!added->isFileOpen(), kCXErrIErr);
          overviewFiles_->appendObject(added);
        }
      }
    }
    // The RAM points are not part of the undo state and are derived again here. The audio file
    // must already be back in its restored form, because its channel and frame counts set the
    // size.
    updateRAMOverview();
    return true;
  } catch (const CXException& e) {
    if (error) *error = undoError(e.GetCode(), "Invalid Data in [XAudioFileOverview doUndoState]");
    return false;
  }
}

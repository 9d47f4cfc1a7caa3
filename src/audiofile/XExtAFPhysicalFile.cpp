/*
 * Reads, writes and converts one audio file on disk through a SndAudioFile, and keeps a separate
 * view of the container's metadata chunks. prepare and createByUrl fill file_, the formats, the
 * channel buffers and chunks_, which the read, write, property and chunk methods then share. Chunk
 * edits change the view at once but reach the disk later: they wait in chunkEdits_ until closeFile
 * has closed the audio file, and are then replayed into the finished container. Writing runs from
 * startWriting through the write calls to endWriting, which closes the file and opens it again.
 * Inner helpers throw CXException; most public methods turn it into a reported OSStatus.
 */
#include "audiofile/XExtAFPhysicalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "audiofile/XAudioLoop.h"
#include "audiofile/XContainerMetadata.h"
#include "audiofile/XLegacyAppChunk.h"
#include "audiofile/XFile.h"
#include "core/CXException.h"
#include "core/DebugSinks.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XNumericalUtilities.h"
#include "platform/audiotoolbox/AudioFileStatus.h"
#include "platform/audiotoolbox/AudioFileTypeTable.h"
#include "platform/audiotoolbox/SndAudioFile.h"
#include "platform/audiotoolbox/StreamFormat.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Holds the controller's lock for one scope, so an early return or an exception still releases it.
// It cannot be copied, because a copy would unlock the same controller a second time. The
// controller is held by reference and must outlive the scope.
class Locker {
public:
  explicit Locker(XController& c) : c_(c) { c_.lock(); }
  ~Locker() { c_.unlock(); }
  Locker(const Locker&) = delete;
  Locker& operator=(const Locker&) = delete;

private:
  XController& c_;
};

}  // namespace

// The loop and the parameter object exist from the start, so openCommon can fill audioFilePrms_
// without creating it. The permission stays 1 until prepare or createByUrl sets another.
XExtAFPhysicalFile::XExtAFPhysicalFile() : audioFilePrms_(makeRef<XAudioFilePrms>()) {
  setAudioLoop(makeRef<XAudioLoop>());
  setFilePrms(1);
}

// Destroying the object can still write to disk: dispose goes through closeFile, which replays
// queued chunk edits. The status of that close is lost here, so a caller who needs it uses
// closeAndDispose first. The qualified name fixes which dispose runs, as a destructor does not
// dispatch to subclasses.
XExtAFPhysicalFile::~XExtAFPhysicalFile() { XExtAFPhysicalFile::dispose(); }

// The values 1 to 3 pass unchanged. Anything else is reported and becomes 0, which prepare answers
// with kAudioFilePermissionsError.
int32_t XExtAFPhysicalFile::fsRdWrPermToAFRdWrPerm(int32_t perm) {
  if (perm >= 1 && perm <= 3) return perm;
  ReportError("XExtAFPhysicalFile::fsRdWrPermToAFRdWrPerm()", -50);
  return 0;
}

// Interleaved data gets a single buffer that carries all channels; otherwise each channel gets a
// buffer of its own. bufferByteSize counts for each buffer, not for the whole list. The list's
// storage owns the memory and mData only points into it, so the pointers are valid as long as the
// list lives.
std::unique_ptr<XAudioBufferList> XExtAFPhysicalFile::allocateABL(uint32_t channels, bool interleaved,
                                                                  uint32_t bufferByteSize) {
  auto list = std::make_unique<XAudioBufferList>();
  const uint32_t n = interleaved ? 1 : channels;
  // Rounds up to whole floats: 10 bytes give (10 + 3) / 4 = 3 floats. mDataByteSize below still
  // states the 10 bytes asked for.
  const size_t floats = (bufferByteSize + sizeof(float) - 1) / sizeof(float);
  for (uint32_t i = 0; i < n; ++i) {
    // The trailing parentheses zero the samples, so a fresh buffer holds silence.
    list->storage.emplace_back(new float[floats]());
    XAudioBuffer b;
    b.mNumberChannels = interleaved ? channels : 1;
    b.mDataByteSize = bufferByteSize;
    b.mData = list->storage.back().get();
    list->mBuffers.push_back(b);
  }
  return list;
}

Ref<XExtAFPhysicalFile> XExtAFPhysicalFile::physicalFileByURL(const CfURL* url, int32_t properties) {
  return physicalFileByURL(url, 0, properties);
}

// Failures are reported and answered with an empty reference, so the caller must test the result
// and does not learn the error code.
Ref<XExtAFPhysicalFile> XExtAFPhysicalFile::physicalFileByURL(const CfURL* url, uint32_t audioFileTypeID,
                                                              int32_t properties) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), -50);
    // Opening a file from a folder clears what crashed saves left in it.
    SafeFileReplace::sweepFolderOf(url->path());
    Ref<XExtAFPhysicalFile> f = makeRef<XExtAFPhysicalFile>();
    // prepare takes the permission through a pointer, so it gets a local copy.
    int32_t perm = properties;
    const OSStatus s = f->prepare(url, &perm, audioFileTypeID);
    ThrowIf(s != 0, s);
    return f;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile extAFPhysicalFileByURL", e.GetCode());
  }
  return {};
}

// Unlike physicalFileByURL this does not ask for an existing file. Errors are reported and end in
// an empty reference here too.
Ref<XExtAFPhysicalFile> XExtAFPhysicalFile::createPhysicalFileByURL(const CfURL* url, uint32_t audioFileTypeID,
                                                                    const AudioStreamBasicDescription* asbd,
                                                                    int32_t properties, bool saveExtended) {
  try {
    ThrowIfNil(url);
    Ref<XExtAFPhysicalFile> f = makeRef<XExtAFPhysicalFile>();
    int32_t perm = properties;
    const OSStatus s = f->createByUrl(url, &perm, audioFileTypeID, asbd, saveExtended);
    ThrowIf(s != 0, s);
    return f;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile createPhysicalFileByURL", e.GetCode());
  }
  return {};
}

OSStatus XExtAFPhysicalFile::prepare(const CfURL* url, int32_t* sourceFilePerms) {
  return prepare(url, sourceFilePerms, 0);
}

// Shared second half of prepare and createByUrl, run once file_ is open. Failures leave it as
// exceptions and not as a return value, so it must be called inside a try block that catches
// CXException.
OSStatus XExtAFPhysicalFile::openCommon(const std::string& path) {
  ThrowIf(getFormatFromInputFile() != 0, inputFormat_ ? 0 : kAudioFileUnsupportedDataFormatError);
  ThrowIfNil(inputFormat_.get());
  clientFormat_ = std::make_unique<AudioStreamBasicDescription>(StreamFormat::floatClientFormat(*inputFormat_));
  // A decoder may start at a negative position. If tell() gives -1105 the correction is 1105, and
  // sourceFileMarker answers -1105 + 1105 = 0 for the freshly opened file. With a start at 0 or
  // above the correction is 0.
  const int64_t tell = file_->tell();
  frameOffsetCorrection_ = tell < 0 ? -tell : 0;
  ioDataBufferListDataSize_ = kIODataBufferListDataSize;
  // One buffer per channel, whatever the layout in the file. readSync decodes into these buffers
  // when it has to accumulate, and takes the file's channel count from the number of buffers.
  ioData_ = allocateABL(inputFormat_->mChannelsPerFrame, false, ioDataBufferListDataSize_);
  path_ = path;
  ThrowIf(audioFilePrms_->assignStreamBasicDescription(inputFormat_.get()) != 0, kCXErrIErr);
  audioFilePrms_->setFileType(file_->fileType());
  // Edits belong to the file they were made on; the queue starts empty so that none is replayed
  // into this one.
  chunkEdits_.clear();
  // If the container cannot be walked the file still opens. chunksFromFile_ is then false, and
  // chunk edits are only queued without being tried on the view first.
  chunksFromFile_ = chunks_.load(path) == 0;
  return 0;
}

OSStatus XExtAFPhysicalFile::prepare(const CfURL* url, int32_t* sourceFilePerms, uint32_t audioFileTypeID) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), -50);
    int32_t perm = 1;
    if (sourceFilePerms) perm = fsRdWrPermToAFRdWrPerm(*sourceFilePerms);
    setFilePrms(int8_t(perm));
    // An object that is already open is closed first, which also writes its pending chunk edits
    // into the old file while path_ still names it.
    if (currentState() > 0) dispose();
    const Ref<CfURL> keep = Ref<CfURL>::retain(const_cast<CfURL*>(url));
    const std::string path = url->path();
    if (perm == 0) ThrowCX(kAudioFilePermissionsError);
    OSStatus s = SndAudioFile::open(path, perm, audioFileTypeID, &file_);
    ThrowIf(s != 0, s);
    ThrowIfNil(file_.get());
    audioFileURL_ = keep;
    holdTemporaryFileOf(url);
    // Must come before loadAudioFilePrms, because the metadata is read through the chunk view and
    // the parameter object that are set up here.
    openCommon(path);
    s = loadAudioFilePrms();
    ThrowIf(s != 0, s);
    // Set last, so state 1 is reached only after the file, its formats and its metadata have all
    // been loaded.
    setCurrentState(1);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile prepare", e.GetCode());
    return e.GetCode();
  }
}

// Takes the same steps as prepare, but file_ comes from SndAudioFile::create, which needs the
// stream format. The new file is then read back through openCommon and loadAudioFilePrms, so the
// object ends in the same state as an opened one.
OSStatus XExtAFPhysicalFile::createByUrl(const CfURL* url, int32_t* sourceFilePerms, uint32_t type,
                                         const AudioStreamBasicDescription* asbd, bool saveExtended) {
  try {
    ThrowIfNil(url);
    ThrowIfNil(asbd);
    int32_t perm = 1;
    if (sourceFilePerms) perm = fsRdWrPermToAFRdWrPerm(*sourceFilePerms);
    setFilePrms(int8_t(perm));
    if (currentState() > 0) dispose();
    const Ref<CfURL> keep = Ref<CfURL>::retain(const_cast<CfURL*>(url));
    const std::string path = url->path();
    OSStatus s = SndAudioFile::create(path, type, *asbd, &file_);
    ThrowIf(s != 0, s);
    ThrowIfNil(file_.get());
    audioFileURL_ = keep;
    holdTemporaryFileOf(url);
    const bool extendedType = type == kXAudioFileTypeWAVE || type == kXAudioFileTypeRF64 ||
                              type == kXAudioFileTypeAIFF || type == kXAudioFileTypeAIFC;
    // Only for these four types does the caller's saveExtended count; every other type has it
    // switched on.
    setSaveExtendedAudioFilePrms(extendedType ? saveExtended : true);
    openCommon(path);
    s = loadAudioFilePrms();
    ThrowIf(s != 0, s);
    setCurrentState(1);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile prepare", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::getFormatFromInputFile() {
  try {
    ThrowIfNil(file_.get());
    // libsndfile decodes exactly one stream per file: the format list has one entry.
    inputFormat_ = std::make_unique<AudioStreamBasicDescription>(file_->dataFormat());
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile getFormatFromInputFile", e.GetCode());
    return e.GetCode();
  }
}

// Replays the queued edits strictly in the order they were made, because an index counts chunks as
// the earlier edits left them: removing index 0 twice takes away the first two chunks of that id.
// path_ must still be set, so this runs before dispose clears it.
void XExtAFPhysicalFile::writeChunkEdits(OSStatus* status) {
  if (chunkEdits_.empty() || path_.empty()) return;
  // The samples are complete now: walk the final container and replay the edits.
  ContainerChunks final;
  OSStatus s = final.load(path_);
  for (auto& e : chunkEdits_) {
    // The first failing edit stops the replay, and save is then skipped, so a half applied list is
    // not saved.
    if (s) break;
    switch (e.kind) {
      case ChunkEdit::setAt: s = final.set(e.id, e.index, std::move(e.payload)); break;
      case ChunkEdit::replaceOrAdd: s = final.replaceOrAdd(e.id, std::move(e.payload), e.accept); break;
      case ChunkEdit::removeAt: s = final.remove(e.id, e.index); break;
    }
  }
  if (!s) s = final.save();
  // The queue is emptied after a failure too, so a later closeFile does not try the same edits
  // again. Their payloads have been moved out by then.
  chunkEdits_.clear();
  if (s) {
    ReportError("XExtAFPhysicalFile setAudioFileChunk", s);
    // An error the caller already holds, such as a failed close, is kept; a chunk error is filled
    // in only where there was none.
    if (status && !*status) *status = s;
  }
}

// The first write into an existing file rewrites it without its metadata
// chunks until it is closed (SndAudioFile): the chunk view must not read
// them from the file meanwhile.
void XExtAFPhysicalFile::keepChunksReadable() {
  // Nothing has to be held if the view was not read from the file or if the coming write does not
  // reopen it. Otherwise the payloads are fetched now, while the file still has them, and a
  // failure throws before the write starts.
  if (!file_ || !chunksFromFile_ || !file_->reopensForWriting()) return;
  const OSStatus s = chunks_.holdPayloads();
  ThrowIf(s != 0, s);
}

// May be called repeatedly: after the first call file_ is empty, takenFrom_ is -1 and the edit
// queue is clear, so the next call does nothing and answers 0. reopenAfterWriting and
// closeAndDispose rely on this when they call it for its status and then call dispose.
OSStatus XExtAFPhysicalFile::closeFile() {
  OSStatus s = 0;
  if (file_) {
    s = file_->close();
    if (s) ReportError("XExtAFPhysicalFile dispose", s);
    file_.reset();
  }
  // Closed only after file_, which was handed this descriptor by takeSampleBytesOf and may read
  // from it until its own close.
  if (takenFrom_ >= 0) ::close(takenFrom_);
  takenFrom_ = -1;
  // Comes last because it loads and saves the container by path, which needs the audio file
  // finished and closed.
  writeChunkEdits(&s);
  return s;
}

void XExtAFPhysicalFile::dispose() {
  // Has to run first: the chunk replay inside it needs path_, which is cleared below. Its status
  // is dropped here.
  closeFile();
  clientFormat_.reset();
  inputFormat_.reset();
  ioData_.reset();
  audioFileURL_ = {};
  chunks_ = ContainerChunks();
  chunksFromFile_ = false;
  path_.clear();
  XPhysicalAudioFile::dispose();
}

uint32_t XExtAFPhysicalFile::audioFileType() const {
  if (!file_) return kXAudioFileTypeNone;
  // A type of 0 from the file is answered like no file at all, so callers have one value to test
  // for an unknown type.
  return file_->fileType() ? file_->fileType() : kXAudioFileTypeNone;
}

std::string XExtAFPhysicalFile::audioFileFormat() const {
  const std::string name = AudioFileTypeTable::typeName(audioFileType());
  return name.empty() ? "-" : name;
}

uint64_t XExtAFPhysicalFile::audioFileLength() const { return file_ ? uint64_t(file_->lengthFrames()) : 0; }

Ref<CfURL> XExtAFPhysicalFile::sourceFileURL() const { return audioFileURL_; }

uint64_t XExtAFPhysicalFile::sourceFileMarker() const {
  if (!file_) return 0;
  // Adds the start correction, so that a file whose first position is negative still counts from
  // 0.
  return uint64_t(file_->tell() + frameOffsetCorrection_);
}

// Mode 3 moves relative to the current position, mode 2 counts back from the end, and any other
// mode counts from the start. With 1000 frames, mode 2 and m = 100 seek to frame 900. Errors are
// reported but not returned.
void XExtAFPhysicalFile::setSourceFileMarker(int64_t m, int32_t mode) {
  try {
    ThrowIfNil(file_.get());
    int64_t where;
    if (mode == 3)
      where = m + file_->tell() + frameOffsetCorrection_;
    else if (mode == 2)
      where = int64_t(audioFileLength()) - m;
    else
      where = m + frameOffsetCorrection_;
    // A target before the start is moved to the start: 1000 frames, mode 2 and m = 1100 give -100,
    // which becomes 0.
    if (where < 0) {
      DebugMessage("\nError in XExtAFPhysicalFile::SetOrgFileMarker() - where < 0");
      where = 0;
    }
    CXTranslatingStatus([&] { file_->seek(where); });
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile setSourceFileMarker", e.GetCode());
  }
}

// Linear PCM, or a format of 0, is described field by field from this file's sample rate and
// channel count. Other formats come from the StreamFormat table, and bitDepth has no effect on
// them.
OSStatus XExtAFPhysicalFile::constructOutputFormatFromArgs(uint32_t fileType, uint32_t formatID, uint32_t bitDepth,
                                                           AudioStreamBasicDescription* o) {
  try {
    ThrowIfNil(o);
    if (formatID == kAudioFormatLinearPCMID || formatID == 0) {
      *o = AudioStreamBasicDescription();
      o->mFormatID = kAudioFormatLinearPCMID;
      o->mSampleRate = sampleRate();
      o->mChannelsPerFrame = numOfChannels();
      // A depth of 0 means 16 bits.
      o->mBitsPerChannel = bitDepth ? bitDepth : 16;
      // Whole bytes per sample times channels: 24 bits in stereo give 24 / 8 * 2 = 6 bytes per
      // frame. A packet is one frame, so it has the same size.
      o->mBytesPerFrame = o->mBitsPerChannel / 8 * o->mChannelsPerFrame;
      o->mBytesPerPacket = o->mBytesPerFrame;
      o->mFramesPerPacket = 1;
      o->mFormatFlags = fileType == kXAudioFileTypeWAVE ? 12u : 14u;
    } else {
      AudioStreamBasicDescription d = StreamFormat::fromSndFormat(
          formatID == kAudioFormatFLACID         ? (SF_FORMAT_FLAC | SF_FORMAT_PCM_16)
          : formatID == kAudioFormatULawID       ? SF_FORMAT_ULAW
          : formatID == kAudioFormatALawID       ? SF_FORMAT_ALAW
          : formatID == kAudioFormatMPEGLayer3ID ? (SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III)
                                                 : 0,
          sampleRate(), numOfChannels());
      // A format id not listed above goes in as 0. Comparing the id that comes back with the one
      // asked for turns away such formats instead of writing something else.
      ThrowIf(d.mFormatID != formatID, kAudioFileUnsupportedDataFormatError);
      *o = d;
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile constructOutputFormatFromArgs", e.GetCode());
    return e.GetCode();
  }
}

namespace {

// Copies every frame of `in` from frame 0 into `out`, 8192 frames at a time.
void copyFrames(SndAudioFile& in, SndAudioFile& out) {
  const uint32_t ch = in.numOfChannels();
  // One buffer per channel, allocated once and reused for every block, since the read and write
  // calls take an array of channel pointers.
  std::vector<std::vector<float>> bufs(ch, std::vector<float>(SndAudioFile::kMaxFramesPerCall));
  std::vector<float*> ptrs(ch);
  for (uint32_t c = 0; c < ch; ++c) ptrs[c] = bufs[c].data();
  // The input may have been read before, as with file_ in convertToFile, so its position is not
  // trusted to be 0. The copy leaves it at the end; readSync seeks again when its offset differs.
  CXTranslatingStatus([&] { in.seek(0); });
  for (;;) {
    // n is both request and answer, so it is reset in each round. 20000 frames go over as 8192,
    // 8192 and 3616; the next read gives 0 and ends the loop.
    uint32_t n = SndAudioFile::kMaxFramesPerCall;
    CXTranslatingStatus([&] { in.read(ptrs.data(), ch, &n); });
    if (n == 0) break;
    CXTranslatingStatus([&] { out.write(ptrs.data(), ch, n); });
  }
}

}  // namespace

OSStatus XExtAFPhysicalFile::convertToFile(const CfURL* url, uint32_t outputFileType, uint32_t outputFormat,
                                           uint32_t outputBitDepth) {
  try {
    ThrowIfNil(url);
    ThrowIfNil(file_.get());
    AudioStreamBasicDescription o;
    OSStatus s = constructOutputFormatFromArgs(outputFileType, outputFormat, outputBitDepth, &o);
    ThrowIf(s != 0, s);
    std::unique_ptr<SndAudioFile> out;
    s = SndAudioFile::create(url->path(), outputFileType, o, &out);
    ThrowIf(s != 0, s);
    ThrowIfNil(out.get());
    copyFrames(*file_, *out);
    // Closed by hand and not left to the destructor, because an error while finishing the file
    // must reach the caller.
    s = out->close();
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile convertFile", e.GetCode());
    return e.GetCode();
  }
}

// Works on two URLs and does not touch this object's own file. inputFormat is ignored, since the
// input file states its own format.
OSStatus XExtAFPhysicalFile::convertFile(const CfURL* inputURL, const AudioStreamBasicDescription* inputFormat,
                                         const CfURL* outputFileURL, uint32_t outputFileType,
                                         const AudioStreamBasicDescription* outputFormat, uint32_t outputBitRate) {
  // Names the stage in progress, so that the single catch block can report which one failed.
  const char* step = "ExtAudioFileOpen";
  try {
    ThrowIfNil(inputURL);
    ThrowIfNil(outputFileURL);
    ThrowIfNil(outputFormat);
    (void)inputFormat;
    std::unique_ptr<SndAudioFile> in;
    OSStatus s = SndAudioFile::open(inputURL->path(), 1, 0, &in);
    ThrowIf(s != 0, s);
    AudioStreamBasicDescription o = *outputFormat;
    // When a bit rate is given, the output takes the sample rate of the source in place of the one
    // in outputFormat.
    if (outputBitRate != 0) o.mSampleRate = in->dataFormat().mSampleRate;
    // Zero channels in the requested format means as many as the source has.
    if (o.mChannelsPerFrame == 0) o.mChannelsPerFrame = in->numOfChannels();
    step = "ExtAudioFileCreateNew";
    std::unique_ptr<SndAudioFile> out;
    s = SndAudioFile::create(outputFileURL->path(), outputFileType, o, &out);
    ThrowIf(s != 0, s);
    if (outputBitRate != 0) {
      std::printf("Dest bit rate: %d\n", int(outputBitRate));
      step = "AudioConverterSetProperty, kAudioConverterEncodeBitRate";
      int mode = SF_BITRATE_MODE_CONSTANT;
      sf_command(out->handle(), SFC_SET_BITRATE_MODE, &mode, sizeof(mode));
    }
    step = "ExtAudioFileWrite";
    copyFrames(*in, *out);
    s = out->close();
    ThrowIf(s != 0, s);
    return 0;
  } catch (const CXException& e) {
    ReportError(step, e.GetCode());
    return e.GetCode();
  }
}

// Reads n frames from frame o into the C channel buffers of B and counts them in *O; with a set
// they are added to what the buffers hold. *O can be below n even when the status is 0, so callers
// must go by *O. A null entry in B skips that channel.
OSStatus XExtAFPhysicalFile::readSync(float* const* B, uint32_t C, uint32_t n, uint64_t o, uint32_t* O, bool a) {
  if (!B || !O) return -50;
  *O = 0;
  try {
    ThrowIf(!file_ || !ioData_, kCXErrNilP);
    const uint64_t L = audioFileLength();
    OSStatus s = 0;
    // A request that passes the end is cut, and the frames that exist are still delivered: with
    // 1000 frames, o = 900 and n = 200 give 100 frames, *O = 100 and kCXErrEOF. From o = 1000 on
    // there is nothing to read and *O stays 0.
    if (o + n > L) {
      if (L <= o) return kCXErrEOF;
      n = uint32_t(L - o);
      s = kCXErrEOF;
    }
    // Seeks only when the position differs, so reads that follow one another run on without a
    // seek.
    if (sourceFileMarker() != o) setSourceFileMarker(o);
    // Channel pointers on the stack for the usual channel counts: a read
    // through many sections calls here once per section.
    const size_t nb = ioData_->mBuffers.size();
    float* fixed[16];
    std::vector<float*> spill;
    float** bufs = fixed;
    // The array holds two sets of nb pointers: first the channel buffers, then the caller's own.
    // Eight channels need 16 entries and just fit; nine need 18 and move to the vector.
    if (2 * nb > std::size(fixed)) {
      spill.resize(2 * nb);
      bufs = spill.data();
    }
    float** direct = bufs + nb;
    if (a)
      for (size_t i = 0; i < nb; ++i) bufs[i] = ioData_->mBuffers[i].mData;
    // Without accumulation only channels the file lacks are left to fill.
    const bool rest = a || C > nb;
    // Accumulated reads pass through the channel buffers, which hold kMaxFramesPerCall.
    const uint32_t step = a ? kMaxFramesPerCall : std::max(file_->maxFramesPerRead(), kMaxFramesPerCall);
    // k goes into each read as the wish and comes back as the frames delivered, so it is worked
    // out again in every round.
    uint32_t k = std::min(n, step);
    while (k > 0) {
      if (!a) {
        // Without accumulation the file's samples go straight to the caller;
        // channels the caller has no buffer for are skipped.
        for (size_t i = 0; i < nb; ++i) direct[i] = i < C && B[i] ? B[i] + *O : nullptr;
        CXTranslatingStatus([&] { file_->read(direct, uint32_t(nb), &k); });
      } else {
        CXTranslatingStatus([&] { file_->read(bufs, uint32_t(nb), &k); });
      }
      // The decoder can run dry before the stated length; without this stop the loop would not
      // end.
      if (k == 0) break;
      // A mono file read into two buffers fills channel 0 directly and sets channel 1 to zero.
      // When accumulating, channel 1 is left alone, because adding silence changes nothing.
      for (uint32_t i = 0; rest && i < C; ++i) {
        float* dst = B[i] ? B[i] + *O : nullptr;
        if (!dst) continue;
        if (i < nb) {
          if (a) XNumericalUtilities::copyBuffer(bufs[i], dst, k, true);
        } else if (!a) {
          std::fill(dst, dst + k, 0.0f);
        }
      }
      *O += k;
      n -= k;
      k = std::min(n, step);
    }
    return s;
  } catch (const CXException& e) {
    SystemLogf("XExtAFPhysicalFile readSync - %d", int(e.GetCode()));
    return e.GetCode();
  }
}

void XExtAFPhysicalFile::readAhead(uint64_t from, uint64_t to) {
  // Shifts both ends by the start correction, as setSourceFileMarker does for absolute positions.
  if (file_) file_->readAhead(int64_t(from) + frameOffsetCorrection_, int64_t(to) + frameOffsetCorrection_);
}

void XExtAFPhysicalFile::endReadAhead() {
  if (file_) file_->endReadAhead();
}

OSStatus XExtAFPhysicalFile::readASync(float* const* B, uint32_t C, uint32_t n, uint64_t o, uint32_t* O, bool a) {
  return readSync(B, C, n, o, O, a);
}

OSStatus XExtAFPhysicalFile::startWriting() { return startWriting(false); }

OSStatus XExtAFPhysicalFile::startWriting(bool asyncWrites) {
  uint32_t flag = 0;
  uint32_t size = sizeof(flag);
  getAudioFileProperty(kXAFPropertyIsOptimized, &size, &flag);
  Locker l(*this);
  // For an open file the property answers 1, so flag is 0 here only when the call failed, for
  // instance without a file.
  if (flag == 0) optimize();
  // Reopening an existing file read-write rewrites it (SndAudioFile): do it
  // here rather than in the first write, which may come from the audio thread.
  // A failure (a full disk) is answered here, with its cause; the first
  // write would only meet its consequence.
  OSStatus status = 0;
  if (file_ && file_->isWritable()) {
    try {
      // Must come before beginWriting, after which the old metadata chunks can no longer be read
      // from the file.
      keepChunksReadable();
      CXTranslatingStatus([&] { file_->beginWriting(); });
    } catch (const CXException& e) {
      ReportError("XExtAFPhysicalFile startWriting", e.GetCode());
      status = e.GetCode();
    }
  }
  setSourceFileMarker(0);
  // After the seek, which would stop the writer thread again.
  if (status == 0 && asyncWrites && file_ && file_->isWritable()) {
    try {
      CXTranslatingStatus([&] { file_->beginAsyncWriting(); });
    } catch (const CXException& e) {
      ReportError("XExtAFPhysicalFile startWriting", e.GetCode());
      status = e.GetCode();
    }
  }
  return status;
}

OSStatus XExtAFPhysicalFile::writeSync(const float* const* B, uint32_t C, uint32_t n, uint32_t* O) {
  return write(B, C, n, O, true);
}

OSStatus XExtAFPhysicalFile::writeASync(const float* const* B, uint32_t C, uint32_t n, uint32_t* O) {
  // Started for asynchronous writes: the real-time path, which the caller
  // keeps apart from every other use of the file.
  if (file_ && file_->writesAsync()) {
    if (!B || !O) return -50;
    *O = 0;
    // This path takes no lock and treats the block as a whole: *O is n if it was accepted and
    // stays 0 if it was not.
    const OSStatus s = file_->tryWriteAsync(B, C, n);
    if (s == 0) *O = n;
    return s;
  }
  return write(B, C, n, O, false);
}

OSStatus XExtAFPhysicalFile::write(const float* const* B, uint32_t C, uint32_t n, uint32_t* O, bool sync) {
  Locker l(*this);
  if (!B || !O) return -50;
  *O = 0;
  try {
    ThrowIf(!file_ || !ioData_, kCXErrNilP);
    // A write need not be preceded by startWriting, so the chunk payloads are secured here as
    // well.
    if (file_->isWritable()) keepChunksReadable();
    uint32_t k = std::min(n, kMaxFramesPerCall);
    // Allocated once before the loop. The caller's pointers stay unchanged, and each round sets
    // the cursors *O frames further on.
    std::vector<const float*> cursor(C);
    while (k > 0) {
      for (uint32_t i = 0; i < C; ++i) cursor[i] = B[i] ? B[i] + *O : nullptr;
      CXTranslatingStatus([&] {
        if (sync)
          file_->write(cursor.data(), C, k);
        else
          file_->writeAsync(cursor.data(), C, k);
      });
      // The counters move only after the slice was handed over without an error, so after a
      // failure *O tells how many frames were passed on.
      n -= k;
      *O += k;
      k = std::min(n, kMaxFramesPerCall);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile write", e.GetCode());
    return e.GetCode();
  } catch (const std::exception&) {
    // Not to be passed off as success: the frames after *O were not written.
    ReportError("XExtAFPhysicalFile write", kAudioFileUnspecifiedError);
    return kAudioFileUnspecifiedError;
  }
}

// Closes the written file and opens it afresh, so that length, formats, chunks and metadata come
// from what is on disk. It throws on failure, and both endWriting methods catch that.
void XExtAFPhysicalFile::reopenAfterWriting() {
  // Holds its own reference, because dispose clears audioFileURL_ before prepare needs the URL.
  const Ref<CfURL> url = audioFileURL_;
  int32_t perm = filePrms();
  // Asked before closing, since closeFile resets file_.
  const bool tookSamples = file_ && file_->takesSampleBytes();
  // Called apart from dispose, which would drop the status.
  const OSStatus closed = closeFile();
  dispose();
  // Without its copied samples the file is no file to reopen.
  ThrowIf(tookSamples && closed != 0, closed);
  const OSStatus s = prepare(url.get(), &perm);
  // Reopened, so the object stays usable, but a close that lost the end of
  // the file (its metadata, its length) is a failed write.
  ThrowIf(closed != 0, closed);
  ThrowIf(s != 0, s);
}

// Gives the caller the status of the close, including that of the chunk replay, which dispose
// alone discards.
OSStatus XExtAFPhysicalFile::closeAndDispose() {
  const OSStatus s = closeFile();
  dispose();
  return s;
}

// Tells whether sample bytes can be copied as they are, without decoding. This object must be open
// for writing and still empty, and source and target must agree in sample coding and frame size. A
// source with a start correction is refused, since its frame numbers do not match its positions.
bool XExtAFPhysicalFile::canTakeSampleBytesOf(XExtAFPhysicalFile& from) {
  if (&from == this || !file_ || !from.file_ || !file_->isWritable() || file_->lengthFrames() != 0 ||
      file_->takesSampleBytes() || from.frameOffsetCorrection_ != 0)
    return false;
  switch (file_->sndFormat() & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_WAV:
    case SF_FORMAT_RF64:
    case SF_FORMAT_AIFF:
    case SF_FORMAT_CAF: break;
    default: return false;
  }
  // Only integer samples of 8, 16 and 24 bits qualify; other encodings have to go through the
  // normal read and write calls.
  switch (file_->sndFormat() & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_16:
    case SF_FORMAT_PCM_24: break;
    default: return false;
  }
  if (!(from.file_->sampleCoding() == file_->sampleCoding())) return false;
  uint32_t bytesPerFrame = 0;
  // Only the frame size is wanted here, so descriptor and start are passed as null. 16-bit stereo,
  // for example, must give 4 bytes on both sides.
  return from.file_->sampleBytes(nullptr, nullptr, &bytesPerFrame) &&
         bytesPerFrame == file_->dataFormat().mBytesPerFrame;
}

OSStatus XExtAFPhysicalFile::takeSampleBytesOf(XExtAFPhysicalFile& from, uint64_t frames, SampleWatch watch) {
  Locker l(*this);
  try {
    ThrowIf(!canTakeSampleBytesOf(from), -50);
    int fd = -1;
    int64_t frame0 = 0;
    uint32_t bytesPerFrame = 0;
    ThrowIf(!from.file_->sampleBytes(&fd, &frame0, &bytesPerFrame), -50);
    ThrowIf(frames > from.audioFileLength(), -50);
    // Checks that the source really holds the bytes on disk, whatever its header claims: a data
    // start of 44 and 1000 frames of 4 bytes need a file of at least 4044 bytes.
    struct stat st {};
    ThrowIf(::fstat(fd, &st) != 0 || uint64_t(st.st_size) < uint64_t(frame0) + frames * bytesPerFrame,
            kAudioFileInvalidFileError);
    // The chunks stay readable while the file is rewritten (as for a write).
    keepChunksReadable();
    // A descriptor of its own lets the source object close its file while this one still needs the
    // bytes. The flag keeps it from being inherited by a program started through exec.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    ThrowIf(own < 0, kAudioFileUnspecifiedError);
    // Until takenFrom_ is set, nothing else owns the new descriptor, so a failure has to close it
    // here or it would leak.
    try {
      CXTranslatingStatus([&] { file_->takeSampleBytes(own, frame0, int64_t(frames), std::move(watch)); });
    } catch (...) {
      ::close(own);
      throw;
    }
    // From here on closeFile owns the descriptor and releases it.
    takenFrom_ = own;
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile takeSampleBytesOf", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::endWriting(uint64_t W) {
  try {
    XPhysicalAudioFile::endWriting(W);
    if (file_) {
      // Sets the final length to W frames while the file is still open, since reopenAfterWriting
      // reads the length back from disk.
      CXTranslatingStatus([&] { file_->setLengthFrames(int64_t(W)); });
      // The tags of the CD-Text record are written by the metadata code on save.
      reopenAfterWriting();
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile endWriting", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::endWritingASync(uint64_t W) {
  try {
    XPhysicalAudioFile::endWritingASync(W);
    // Unlike endWriting this does not set the file's length from W; W goes to the base class only.
    if (file_) reopenAfterWriting();
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile endWriting", e.GetCode());
    return e.GetCode();
  }
}

// ---- chunks

uint32_t XExtAFPhysicalFile::countAudioFileChunksByID(uint32_t id) {
  if (!file_) return 0;
  return chunks_.count(id);
}

OSStatus XExtAFPhysicalFile::getAudioFileChunkInfo(uint32_t id, uint32_t index, uint32_t* outSize) {
  OSStatus s;
  if (!file_)
    s = kCXErrNilP;
  else if (!outSize)
    s = -50;
  else {
    uint64_t size = 0;
    s = chunks_.info(id, index, &size);
    // The result is 32 bits wide, so a larger chunk is refused instead of having its size cut.
    // *outSize is written only on success.
    if (!s && size > 0xFFFFFFFFu) s = kAudioFileBadPropertySizeError;
    if (!s) *outSize = uint32_t(size);
  }
  if (s) SystemLogf("XExtAFPhysicalFile getAudioFileChunkInfo failed: %d", int(s));
  return s;
}

OSStatus XExtAFPhysicalFile::getAudioFileChunk(uint32_t id, uint32_t index, uint32_t* ioSize, void* buffer) {
  if (!file_) {
    ReportError("XExtAFPhysicalFile getAudioFileChunk", kCXErrNilP);
    return kCXErrNilP;
  }
  if (!ioSize || !buffer) {
    ReportError("XExtAFPhysicalFile getAudioFileChunk", -50);
    return -50;
  }
  std::vector<uint8_t> bytes;
  // *ioSize goes in as the room in buffer and comes out as the bytes copied. The copy below relies
  // on readPrefix staying within that limit.
  const OSStatus s = chunks_.readPrefix(id, index, *ioSize, &bytes);
  if (s) return s;
  std::memcpy(buffer, bytes.data(), bytes.size());
  *ioSize = uint32_t(bytes.size());
  return 0;
}

OSStatus XExtAFPhysicalFile::setAudioFileChunk(uint32_t id, uint32_t index, uint32_t size, const void* buffer) {
  if (!file_) {
    ReportError("XExtAFPhysicalFile setAudioFileChunk", kCXErrNilP);
    return kCXErrNilP;
  }
  if (!buffer && size) {
    ReportError("XExtAFPhysicalFile setAudioFileChunk", -50);
    return -50;
  }
  if (!file_->isWritable()) return kAudioFilePermissionsError;
  // The edit outlives this call, so it keeps its own copy of the bytes and the caller may free the
  // buffer at once.
  std::vector<uint8_t> payload(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
  if (!chunksFromFile_) chunks_ = ContainerChunks();
  // Tried on the view first: an edit the view refuses is returned as an error and not queued.
  // Without a view from the file this check is skipped, and an error shows up only when closeFile
  // replays the edit.
  OSStatus s = chunksFromFile_ ? chunks_.set(id, index, payload) : 0;
  if (s) return s;
  chunkEdits_.push_back({ChunkEdit::setAt, id, index, std::move(payload), {}});
  return 0;
}

OSStatus XExtAFPhysicalFile::replaceOrAddAudioFileChunk(uint32_t id, const void* buffer, uint32_t size,
                                                        const ChunkPredicate& accept) {
  if (!file_) {
    ReportError("XExtAFPhysicalFile setAudioFileChunk", kCXErrNilP);
    return kCXErrNilP;
  }
  if (!buffer && size) {
    ReportError("XExtAFPhysicalFile setAudioFileChunk", -50);
    return -50;
  }
  if (!file_->isWritable()) return kAudioFilePermissionsError;
  std::vector<uint8_t> payload(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + size);
  OSStatus s = chunksFromFile_ ? chunks_.replaceOrAdd(id, payload, accept) : 0;
  if (s) return s;
  // The predicate is stored and called again at the replay, against the final container. Whatever
  // it refers to must therefore live until closeFile has run.
  chunkEdits_.push_back({ChunkEdit::replaceOrAdd, id, 0, std::move(payload), accept});
  return 0;
}

int32_t XExtAFPhysicalFile::findAudioFileChunk(uint32_t id, const ChunkPredicate& accept) {
  if (!file_) return -1;
  // Searches the view, so edits that are queued but already applied to it are taken into account.
  return chunks_.find(id, accept);
}

OSStatus XExtAFPhysicalFile::removeAudioFileChunk(uint32_t id, uint32_t index) {
  if (!file_) {
    ReportError("XExtAFPhysicalFile removeAudioFileChunk", kCXErrNilP);
    return kCXErrNilP;
  }
  if (!file_->isWritable()) return kAudioFilePermissionsError;
  OSStatus s = chunksFromFile_ ? chunks_.remove(id, index) : 0;
  if (s) return s;
  // The index counts chunks as they stand after the edits queued before this one, which matches
  // the order of the replay.
  chunkEdits_.push_back({ChunkEdit::removeAt, id, index, {}, {}});
  return 0;
}

namespace {

// Opens the source file on its own for one read of its chunks; `read`
// answers whether it found the chunk.
template <class Read>
OSStatus readSourceChunk(const Ref<CfURL>& url, const char* where, Read read) {
  try {
    // Opens a second handle, so the position of file_ is not moved. It sees the container as it is
    // on disk, without edits still waiting in chunkEdits_.
    Ref<XFile> f = makeRef<XFile>(url.get(), 1);
    ThrowIf(!f->isFileOpen(), kCXErrNilP);
    const bool found = read(*f);
    f->close();
    // A missing chunk is an ordinary answer: it gets its own status and is not reported as an
    // error.
    return found ? 0 : kXExtAFChunkNotFound;
  } catch (const CXException& e) {
    ReportError(where, e.GetCode());
    return e.GetCode();
  }
}

}  // namespace

OSStatus XExtAFPhysicalFile::getAudioFileChunkInfoCustom(uint32_t id, uint32_t* outSize, uint64_t* outPos) {
  return readSourceChunk(sourceFileURL(), "getAudioFileChunkInfoCustom",
                         [&](XFile& f) { return f.getChunkInfo(id, outSize, outPos); });
}

OSStatus XExtAFPhysicalFile::getAudioFileChunkCustom(uint32_t id, uint32_t* ioSize, void* buffer) {
  return readSourceChunk(sourceFileURL(), "getAudioFileChunkCustom",
                         [&](XFile& f) { return f.getChunk(id, ioSize, buffer); });
}

// ---- properties

OSStatus XExtAFPhysicalFile::getAudioFilePropertyInfo(uint32_t id, uint32_t* size, uint32_t* writable) {
  OSStatus s = 0;
  // w stays 0 for every property, in line with setAudioFileProperty, which refuses them all.
  uint32_t sz = 0, w = 0;
  if (!file_)
    s = kCXErrNilP;
  else
    switch (id) {
      case kXAFPropertyFileFormat: sz = 4; break;
      case kXAFPropertyDataFormat: sz = sizeof(AudioStreamBasicDescription); break;
      case kXAFPropertyFormatList: sz = sizeof(AudioStreamBasicDescription) + 8; break;
      case kXAFPropertyIsOptimized: sz = 4; break;
      case kXAFPropertyAudioDataPacketCount:
      case kXAFPropertyAudioDataByteCount:
      case kXAFPropertyDataOffset: sz = 8; break;
      default: s = kAudioFileUnsupportedPropertyError;
    }
  if (s) SystemLogf("XExtAFPhysicalFile getAudioFilePropertyInfo failed: %d", int(s));
  if (!s && size) *size = sz;
  if (!s && writable) *writable = w;
  return s;
}

OSStatus XExtAFPhysicalFile::getAudioFileProperty(uint32_t id, uint32_t* ioSize, void* data) {
  try {
    ThrowIfNil(file_.get());
    ThrowIf(!ioSize || !data, -50);
    // Copies one value out. *ioSize goes in as the room available and comes out as the bytes
    // written; if the room is too small it throws before touching data.
    auto put = [&](const void* v, uint32_t n) {
      ThrowIf(*ioSize < n, kAudioFileBadPropertySizeError);
      std::memcpy(data, v, n);
      *ioSize = n;
    };
    switch (id) {
      case kXAFPropertyFileFormat: {
        const uint32_t t = audioFileType();
        put(&t, 4);
        break;
      }
      case kXAFPropertyDataFormat: put(&file_->dataFormat(), sizeof(AudioStreamBasicDescription)); break;
      case kXAFPropertyFormatList: {
        // One list entry: the 40 bytes of the stream description followed by 8 zero bytes, 48 in
        // all, the size getAudioFilePropertyInfo gives.
        uint8_t entry[sizeof(AudioStreamBasicDescription) + 8] = {};
        std::memcpy(entry, &file_->dataFormat(), sizeof(AudioStreamBasicDescription));
        put(entry, sizeof entry);
        break;
      }
      case kXAFPropertyIsOptimized: {
        const uint32_t v = 1;
        put(&v, 4);
        break;
      }
      case kXAFPropertyAudioDataPacketCount: {
        // Counts one frame as one packet, so the packet count is the length in frames.
        const uint64_t v = audioFileLength();
        put(&v, 8);
        break;
      }
      case kXAFPropertyAudioDataByteCount: {
        const uint64_t v = audioFileLength() * file_->dataFormat().mBytesPerFrame;
        put(&v, 8);
        break;
      }
      case kXAFPropertyDataOffset: {
        const uint32_t dataID = chunks_.audioDataChunkID();
        // Stays 0 if the view has no audio data chunk, for instance because the container could
        // not be walked.
        uint64_t v = 0;
        for (const auto& c : chunks_.chunks())
          if (c.id == dataID) {
            // In AIFF files the SSND payload begins with two 4-byte fields, offset and block size,
            // before the samples. A payload at byte 54 therefore has its audio at 62; other
            // containers need no such step.
            v = c.fileOffset + (dataID == uint32_t(FourCharCode("SSND")) ? 8 : 0);
            break;
          }
        put(&v, 8);
        break;
      }
      default: ThrowCX(kAudioFileUnsupportedPropertyError);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile::GetAudioFileProperty()", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::setAudioFileProperty(uint32_t id, uint32_t size, const void* data) {
  try {
    ThrowIfNil(file_.get());
    ThrowIfNil(data);
    (void)size;
    (void)id;
    // None of the container's own properties can be changed through libsndfile.
    ThrowCX(kAudioFileUnsupportedPropertyError);
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile::GetAudioFileProperty()", e.GetCode());
    return e.GetCode();
  }
}

// Length and client format are given as writable and the file's own format as read only, which
// matches what setExtAudioFileProperty accepts.
OSStatus XExtAFPhysicalFile::getExtAudioFilePropertyInfo(uint32_t id, uint32_t* size, uint32_t* writable) {
  try {
    ThrowIfNil(file_.get());
    ThrowIf(!size || !writable, -50);
    switch (id) {
      case kXExtAFPropertyFileLengthFrames:
        *size = 8;
        *writable = 1;
        break;
      case kXExtAFPropertyClientDataFormat:
        *size = sizeof(AudioStreamBasicDescription);
        *writable = 1;
        break;
      case kXExtAFPropertyFileDataFormat:
        *size = sizeof(AudioStreamBasicDescription);
        *writable = 0;
        break;
      default: ThrowCX(kAudioFileUnsupportedPropertyError);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile::GetAudioFilePropertyInfo()", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::getExtAudioFileProperty(uint32_t id, uint32_t* ioSize, void* data) {
  try {
    ThrowIfNil(file_.get());
    ThrowIf(!ioSize || !data, -50);
    auto put = [&](const void* v, uint32_t n) {
      ThrowIf(*ioSize < n, kAudioFileBadPropertySizeError);
      std::memcpy(data, v, n);
      *ioSize = n;
    };
    switch (id) {
      case kXExtAFPropertyFileLengthFrames: {
        const int64_t v = int64_t(audioFileLength());
        put(&v, 8);
        break;
      }
      case kXExtAFPropertyClientDataFormat:
        ThrowIfNil(clientFormat_.get());
        // 40 is the size of AudioStreamBasicDescription, the same that getExtAudioFilePropertyInfo
        // states.
        put(clientFormat_.get(), 40);
        break;
      case kXExtAFPropertyFileDataFormat: put(&file_->dataFormat(), 40); break;
      default: ThrowCX(kAudioFileUnsupportedPropertyError);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile::GetAudioFileProperty()", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::setExtAudioFileProperty(uint32_t id, uint32_t size, const void* data) {
  try {
    ThrowIfNil(file_.get());
    ThrowIfNil(data);
    ThrowIf(size == 0, -50);
    switch (id) {
      case kXExtAFPropertyFileLengthFrames: {
        ThrowIf(size != 8, kAudioFileBadPropertySizeError);
        int64_t v;
        // Copied bytewise because data need not be aligned for a 64-bit value.
        std::memcpy(&v, data, 8);
        // Changing the length can be the first write to the file, so the chunk payloads are
        // secured before it.
        if (file_->isWritable()) keepChunksReadable();
        CXTranslatingStatus([&] { file_->setLengthFrames(v); });
        break;
      }
      case kXExtAFPropertyClientDataFormat: {
        ThrowIf(size != 40, kAudioFileBadPropertySizeError);
        AudioStreamBasicDescription d;
        std::memcpy(&d, data, 40);
        // Only the float working format is served.
        ThrowIf(d.mFormatID != kAudioFormatLinearPCMID || !(d.mFormatFlags & kAudioFormatFlagIsFloat) ||
                    d.mBitsPerChannel != 32 || d.mChannelsPerFrame != numOfChannels(),
                kAudioFileUnsupportedDataFormatError);
        *clientFormat_ = d;
        break;
      }
      default: ThrowCX(kAudioFileUnsupportedPropertyError);
    }
    return 0;
  } catch (const CXException& e) {
    ReportError("XExtAFPhysicalFile::GetAudioFileProperty()", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::optimize() {
  // Only sets a mark; nothing in the file is moved.
  optimized_ = true;
  return 0;
}

OSStatus XExtAFPhysicalFile::exportSelectionAs(const CfURL* url, const XAudioSelection* audioSelection) {
  try {
    ThrowIfNil(url);
    ThrowIf(!XFileUtilities::existsOnDisk(url), -50);
    // The existing file gives the format; a copy of it beside it takes the
    // samples and replaces it in one rename, so the file is never half written.
    const std::string path = url->path();
    // The dot counts as the start of an extension only after the last slash: "/a/take.wav" gives
    // ".wav", while "/a.b/take" gives none, as its dot belongs to a folder.
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    SafeFileReplace replace(path, dot != std::string::npos && (slash == std::string::npos || dot > slash)
                                      ? std::string_view(path).substr(dot)
                                      : std::string_view());
    const int copied = replace.createCopyOf(path);
    ThrowIf(copied != 0, OSStatus(copied));
    Ref<CfURL> asideURL = CfURL::fromFilePath(replace.asidePath());
    Ref<XExtAFPhysicalFile> dest = physicalFileByURL(asideURL.get(), 3);
    // physicalFileByURL reports its error and answers an empty reference, so the failure has to be
    // picked up here.
    ThrowIfNil(dest.get());
    OSStatus status = exportToAudioFile(dest.get(), audioSelection);
    // The copy is closed before the commit, because closing is what finishes the file and writes
    // its queued chunks. It is closed after a failed export too, and the export's error is the one
    // kept.
    const OSStatus closed = dest->closeAndDispose();
    if (status == 0) status = closed;
    // Reached only if export and close both succeeded; otherwise the existing file stays in place
    // as it was.
    if (status == 0) status = OSStatus(replace.commit());
    return status;
  } catch (const CXException& e) {
    ReportError("[XExtAFPhysicalFile export]", e.GetCode());
    return e.GetCode();
  }
}

OSStatus XExtAFPhysicalFile::loadAudioFilePrms() {
  if (!file_) return kXExtAFNotOpenForReading;
  // Set before the metadata is loaded, so the length in frames is already there for it.
  audioFilePrms_->setNumOfSampleFrames(audioFileLength());
  return XContainerMetadata(*this).loadAudioFilePrms();
}

// The metadata object is made for this one call and works back on this file, so chunks it sets are
// queued like other edits and reach the disk at closeFile.
OSStatus XExtAFPhysicalFile::saveAudioFilePrms() { return XContainerMetadata(*this).saveAudioFilePrms(); }

CfRef XExtAFPhysicalFile::loadBREVv4AppSpecificChunk() {
  if (!file_) return {};
  return XContainerMetadata(*this).loadBREVv4AppSpecificChunk();
}

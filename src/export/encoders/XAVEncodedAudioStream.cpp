// The encoders' module: interleaved float frames encoded to AAC (in an
// MPEG-4 file or an ADTS stream), AC-3 or IMA 4:1 (in CAF) by libavcodec,
// muxed by libavformat. Loaded by the converter when it first encodes.

#include "export/XEncodedAudioStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr uint32_t kAAC = uint32_t(FourCharCode("aac "));
constexpr uint32_t kAC3 = uint32_t(FourCharCode("ac-3"));
constexpr uint32_t kIMA4 = uint32_t(FourCharCode("ima4"));
constexpr OSStatus kNilP = FourCharCode("nilP");
constexpr OSStatus kFormatRefused = FourCharCode("fmt?");
constexpr OSStatus kWriteFailed = FourCharCode("wrt?");

// The muxer of a type, null for a type not encoded here.
const char* muxerFor(uint32_t fileType, uint32_t formatID) {
  if (formatID == kAAC) {
    if (fileType == uint32_t(FourCharCode("m4af")) || fileType == uint32_t(FourCharCode("m4bf"))) return "ipod";
    if (fileType == uint32_t(FourCharCode("mp4f"))) return "mp4";
    if (fileType == uint32_t(FourCharCode("adts"))) return "adts";
  }
  if (formatID == kAC3 && fileType == uint32_t(FourCharCode("ac-3"))) return "ac3";
  if (formatID == kIMA4 && fileType == uint32_t(FourCharCode("caff"))) return "caf";
  return nullptr;
}

// The last return takes in whatever is not AAC or AC-3. That is sound because open asks muxerFor
// first and refuses an ID without a muxer, so here it can only be kIMA4. A new format needs a line
// in both functions.
AVCodecID codecFor(uint32_t formatID) {
  if (formatID == kAAC) return AV_CODEC_ID_AAC;
  if (formatID == kAC3) return AV_CODEC_ID_AC3;
  return AV_CODEC_ID_ADPCM_IMA_QT;
}

// The first sample format of the encoder's that is filled here: float or
// 16-bit, planar or interleaved.
AVSampleFormat sampleFormatFor(const AVCodec& encoder) {
  // The encoder's list ends with AV_SAMPLE_FMT_NONE and may itself be null. Both a null list and
  // one without a usable format give AV_SAMPLE_FMT_NONE, which open refuses.
  for (const AVSampleFormat* f = encoder.sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16) return *f;
  return AV_SAMPLE_FMT_NONE;
}

int16_t toInt16(float x) {
  // 0.5 becomes 16384 and -1.0 becomes -32768, but 1.0 scales to 32768, one more than an int16_t
  // holds, so the clamp brings it to 32767.
  const float scaled = x * 32768.0f;
  return int16_t(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
}

// Frame i of channel c into the frame's buffers.
void store(AVFrame& frame, int channels, int c, int64_t i, float x) {
  // Planar formats keep one buffer per channel, so i alone is the index. The interleaved one keeps
  // everything in data[0]: in stereo, frame 3 of channel 1 lands at 3 * 2 + 1 = 7.
  const auto format = AVSampleFormat(frame.format);
  if (format == AV_SAMPLE_FMT_FLTP)
    reinterpret_cast<float*>(frame.data[c])[i] = x;
  else if (format == AV_SAMPLE_FMT_S16P)
    reinterpret_cast<int16_t*>(frame.data[c])[i] = toInt16(x);
  else
    reinterpret_cast<int16_t*>(frame.data[0])[i * channels + c] = toInt16(x);
}

// A failed step; the module stands alone, so it has its own.
struct Failure {
  OSStatus code;
};
// Failures travel as exceptions inside the module and are turned into a status in write, finish
// and the factory function, so none of these lets a Failure out to its caller.
void fail(bool failed, OSStatus status) {
  if (failed) throw Failure{status};
}
// A failed write of the muxer or encoder answers the system's errno when
// it carries one (AVERROR(errno): a full disk), else the status.
void check(int result, OSStatus status) {
  if (result >= 0) return;
  constexpr int kLargestErrno = 4095;
  // FFmpeg's own error codes are negated four-byte tags, far beyond 4095, so only a small value is
  // taken for an errno: AVERROR(ENOSPC) comes out as ENOSPC, while AVERROR_INVALIDDATA comes out
  // as the given status.
  const bool systemCause = status == kWriteFailed && -result > 0 && -result <= kLargestErrno;
  throw Failure{systemCause ? OSStatus(-result) : status};
}
void checkNil(const void* p) { fail(p == nullptr, kNilP); }

class XAVEncodedAudioStream final : public XEncodedAudioStream {
public:
  ~XAVEncodedAudioStream() override;
  OSStatus write(const float* interleaved, int64_t frames) override;
  OSStatus finish() override;
  void open(const char* outputPath, uint32_t fileType, uint32_t formatID, uint32_t sampleRate, uint32_t channels,
            uint32_t bitRate);

private:
  void sendHeldFrame();
  void drain();

  AVCodecContext* codec_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int channels_ = 0;
  int frameSize_ = 0;
  int held_ = 0;  // frames in frame_ not yet sent
  // Set in open from the encoder's capabilities; read by sendHeldFrame when fewer than frameSize_
  // frames are held.
  bool padsLastFrame_ = false;
  // Time of the next frame to send, counted in sample frames, which is the codec's time base of
  // 1/sampleRate.
  int64_t pts_ = 0;
};

}  // namespace

void XAVEncodedAudioStream::open(const char* outputPath, uint32_t fileType, uint32_t formatID, uint32_t sampleRate,
                                 uint32_t channels, uint32_t bitRate) {
  const char* muxer = muxerFor(fileType, formatID);
  fail(!muxer || channels == 0 || sampleRate == 0, kFormatRefused);
  const AVCodec* encoder = avcodec_find_encoder(codecFor(formatID));
  checkNil(encoder);
  const AVSampleFormat sampleFormat = sampleFormatFor(*encoder);
  fail(sampleFormat == AV_SAMPLE_FMT_NONE, kFormatRefused);
  codec_ = avcodec_alloc_context3(encoder);
  checkNil(codec_);
  AVCodecContext& codec = *codec_;
  codec.sample_fmt = sampleFormat;
  codec.sample_rate = int(sampleRate);
  av_channel_layout_default(&codec.ch_layout, int(channels));
  codec.time_base = AVRational{1, int(sampleRate)};
  // A bit rate of 0 leaves the encoder's own default in place.
  if (bitRate != 0) codec.bit_rate = int64_t(bitRate);
  if (formatID == kAAC) codec.profile = FF_PROFILE_AAC_LOW;

  check(avformat_alloc_output_context2(&format_, nullptr, muxer, outputPath), kFormatRefused);
  // Must come before avcodec_open2: with this flag the encoder puts its configuration in
  // extradata, where such containers need it for their header, instead of repeating it in the
  // stream.
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  check(avcodec_open2(codec_, encoder, nullptr), kFormatRefused);
  stream_ = avformat_new_stream(format_, nullptr);
  checkNil(stream_);
  stream_->time_base = codec.time_base;
  // Copied only after the encoder is open, since opening fills in the extradata and the frame
  // size.
  check(avcodec_parameters_from_context(stream_->codecpar, codec_), kFormatRefused);
  // The output is opened only now, so settings refused above leave a file already at that path
  // untouched.
  check(avio_open(&format_->pb, outputPath, AVIO_FLAG_WRITE), kWriteFailed);
  // The muxer may replace stream_->time_base while writing the header, which is why drain rescales
  // each packet.
  check(avformat_write_header(format_, nullptr), kWriteFailed);

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  fail(!frame_ || !packet_, kNilP);
  channels_ = int(channels);
  // A frame_size of 0 means that the encoder takes any count; frames are then gathered in lots of
  // 1024.
  frameSize_ = codec.frame_size > 0 ? codec.frame_size : 1024;
  // A short last frame is padded with silence for an encoder that takes
  // whole frames only.
  padsLastFrame_ = !(encoder->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
  frame_->format = codec.sample_fmt;
  frame_->nb_samples = frameSize_;
  // av_frame_get_buffer sizes the buffers from the format, nb_samples and channel layout, so all
  // three are set before it.
  check(av_channel_layout_copy(&frame_->ch_layout, &codec.ch_layout), kNilP);
  check(av_frame_get_buffer(frame_, 0), kNilP);
}

// Also runs on a stream whose open stopped halfway: the FFmpeg free functions accept null
// pointers, and pb is null again once finish has closed it.
XAVEncodedAudioStream::~XAVEncodedAudioStream() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
  if (format_) {
    if (format_->pb) avio_closep(&format_->pb);
    avformat_free_context(format_);
  }
}

// Every packet the encoder has ready goes to the muxer.
void XAVEncodedAudioStream::drain() {
  for (;;) {
    // EAGAIN means that the encoder wants more input first, EOF that it is fully flushed; neither
    // is a failure.
    const int r = avcodec_receive_packet(codec_, packet_);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    check(r, kWriteFailed);
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    // The muxer takes over the packet's data and leaves packet_ blank, ready for the next round.
    check(av_interleaved_write_frame(format_, packet_), kWriteFailed);
  }
}

// Sends what frame_ holds, be it full or the short rest at the end. With a frame size of 1024 and
// 300 held, a padding encoder gets silence in 300 to 1023 and 1024 samples; another gets 300
// samples. pts_ advances by 300 either way.
void XAVEncodedAudioStream::sendHeldFrame() {
  const bool padded = held_ < frameSize_ && padsLastFrame_;
  if (padded)
    for (int c = 0; c < channels_; ++c)
      for (int64_t i = held_; i < frameSize_; ++i) store(*frame_, channels_, c, i, 0.0f);
  frame_->nb_samples = padded ? frameSize_ : held_;
  frame_->pts = pts_;
  pts_ += held_;
  held_ = 0;
  check(avcodec_send_frame(codec_, frame_), kWriteFailed);
  drain();
  // Back to full size, because av_frame_make_writable allocates by nb_samples when it has to
  // replace the buffer.
  frame_->nb_samples = frameSize_;
}

OSStatus XAVEncodedAudioStream::write(const float* interleaved, int64_t frames) {
  try {
    for (int64_t done = 0; done < frames;) {
      // The encoder may still hold a reference to the buffer sent last, so filling a new frame
      // starts with one that is ours alone.
      if (held_ == 0) check(av_frame_make_writable(frame_), kNilP);
      // With a frame size of 1024, writing 1500 frames sends 1024 and holds 476; a next write of
      // 600 takes 548 to fill the frame, then holds 52.
      const int64_t n = std::min<int64_t>(frames - done, frameSize_ - held_);
      for (int c = 0; c < channels_; ++c)
        for (int64_t i = 0; i < n; ++i)
          store(*frame_, channels_, c, held_ + i, interleaved[size_t(done + i) * size_t(channels_) + size_t(c)]);
      held_ += int(n);
      done += n;
      if (held_ == frameSize_) sendHeldFrame();
    }
    return 0;
  } catch (const Failure& e) {
    return e.code;
  }
}

OSStatus XAVEncodedAudioStream::finish() {
  try {
    if (held_ > 0) sendHeldFrame();
    // A null frame starts the flush: the encoder gives out its delayed packets and accepts no more
    // frames, so write cannot follow finish. The trailer must wait until those packets are muxed.
    check(avcodec_send_frame(codec_, nullptr), kWriteFailed);
    drain();
    check(av_write_trailer(format_), kWriteFailed);
    // Closing flushes the buffered bytes, so a write error can still show up here.
    check(avio_closep(&format_->pb), kWriteFailed);
    return 0;
  } catch (const Failure& e) {
    return e.code;
  }
}

extern "C" __attribute__((visibility("default"))) XEncodedAudioStream* brev_create_encoded_audio_stream(
    const char* outputPath, uint32_t fileType, uint32_t formatID, uint32_t sampleRate, uint32_t channels,
    uint32_t bitRate, OSStatus* status) {
  auto stream = std::make_unique<XAVEncodedAudioStream>();
  try {
    stream->open(outputPath, fileType, formatID, sampleRate, channels, bitRate);
    *status = 0;
    // The caller owns the stream from here. When open throws, the unique_ptr destroys the
    // half-opened one instead.
    return stream.release();
  } catch (const Failure& e) {
    *status = e.code;
    return nullptr;
  } catch (const std::bad_alloc&) {
    *status = -108;
    return nullptr;
  }
}

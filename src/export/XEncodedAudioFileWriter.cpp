#include "export/XEncodedAudioFileWriter.h"

#include <sndfile.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kAAC = uint32_t(FourCharCode("aac "));
constexpr uint32_t kAC3 = uint32_t(FourCharCode("ac-3"));
constexpr uint32_t kIMA4 = uint32_t(FourCharCode("ima4"));
constexpr uint32_t kULaw = uint32_t(FourCharCode("ulaw"));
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
  if (formatID == kULaw && fileType == uint32_t(FourCharCode("NeXT"))) return "au";
  return nullptr;
}

AVCodecID codecFor(uint32_t formatID) {
  if (formatID == kAAC) return AV_CODEC_ID_AAC;
  if (formatID == kAC3) return AV_CODEC_ID_AC3;
  if (formatID == kIMA4) return AV_CODEC_ID_ADPCM_IMA_QT;
  return AV_CODEC_ID_PCM_MULAW;
}

// The first sample format of the encoder's that is filled here: float or
// 16-bit, planar or interleaved.
AVSampleFormat sampleFormatFor(const AVCodec& encoder) {
  for (const AVSampleFormat* f = encoder.sample_fmts; f && *f != AV_SAMPLE_FMT_NONE; ++f)
    if (*f == AV_SAMPLE_FMT_FLTP || *f == AV_SAMPLE_FMT_S16P || *f == AV_SAMPLE_FMT_S16) return *f;
  return AV_SAMPLE_FMT_NONE;
}

int16_t toInt16(float x) {
  const float scaled = x * 32768.0f;
  return int16_t(std::lrint(std::clamp(scaled, -32768.0f, 32767.0f)));
}

// Frame i of channel c of the interleaved block into the frame's buffers.
void store(AVFrame& frame, AVSampleFormat format, int channels, int c, int64_t i, float x) {
  if (format == AV_SAMPLE_FMT_FLTP) reinterpret_cast<float*>(frame.data[c])[i] = x;
  else if (format == AV_SAMPLE_FMT_S16P) reinterpret_cast<int16_t*>(frame.data[c])[i] = toInt16(x);
  else reinterpret_cast<int16_t*>(frame.data[0])[i * channels + c] = toInt16(x);
}

struct SndClose {
  void operator()(SNDFILE* f) const noexcept { sf_close(f); }
};
struct CodecFree {
  void operator()(AVCodecContext* c) const noexcept { avcodec_free_context(&c); }
};
struct FrameFree {
  void operator()(AVFrame* f) const noexcept { av_frame_free(&f); }
};
struct PacketFree {
  void operator()(AVPacket* p) const noexcept { av_packet_free(&p); }
};
// Closes the output file, then frees the muxer.
struct FormatFree {
  void operator()(AVFormatContext* f) const noexcept {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  }
};

void check(int result, OSStatus status) { ThrowIf(result < 0, status); }

// Every packet the encoder has ready goes to the muxer.
void drain(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVPacket* packet) {
  for (;;) {
    const int r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
    check(r, kWriteFailed);
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    check(av_interleaved_write_frame(format, packet), kWriteFailed);
  }
}

}  // namespace

bool XEncodedAudioFileWriter::canEncode(uint32_t fileType, uint32_t formatID) {
  return muxerFor(fileType, formatID) != nullptr;
}

OSStatus XEncodedAudioFileWriter::encodeFile(const std::string& inputPath, const std::string& outputPath,
                                             uint32_t fileType, uint32_t formatID, uint32_t bitRate) {
  try {
    const char* muxer = muxerFor(fileType, formatID);
    ThrowIf(!muxer, kFormatRefused);
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndClose> input(sf_open(inputPath.c_str(), SFM_READ, &info));
    ThrowIf(!input || info.channels <= 0, kFormatRefused);

    const AVCodec* encoder = avcodec_find_encoder(codecFor(formatID));
    ThrowIfNil(encoder);
    const AVSampleFormat sampleFormat = sampleFormatFor(*encoder);
    ThrowIf(sampleFormat == AV_SAMPLE_FMT_NONE, kFormatRefused);
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(encoder));
    ThrowIfNil(codec.get());
    codec->sample_fmt = sampleFormat;
    codec->sample_rate = info.samplerate;
    av_channel_layout_default(&codec->ch_layout, info.channels);
    codec->time_base = AVRational{1, info.samplerate};
    if (bitRate != 0) codec->bit_rate = int64_t(bitRate);
    if (formatID == kAAC) codec->profile = FF_PROFILE_AAC_LOW;

    AVFormatContext* rawFormat = nullptr;
    check(avformat_alloc_output_context2(&rawFormat, nullptr, muxer, outputPath.c_str()), kFormatRefused);
    std::unique_ptr<AVFormatContext, FormatFree> format(rawFormat);
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    check(avcodec_open2(codec.get(), encoder, nullptr), kFormatRefused);
    AVStream* stream = avformat_new_stream(format.get(), nullptr);
    ThrowIfNil(stream);
    stream->time_base = codec->time_base;
    check(avcodec_parameters_from_context(stream->codecpar, codec.get()), kFormatRefused);
    check(avio_open(&format->pb, outputPath.c_str(), AVIO_FLAG_WRITE), kWriteFailed);
    check(avformat_write_header(format.get(), nullptr), kWriteFailed);

    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    ThrowIf(!frame || !packet, kCXErrNilP);
    const int frameSize = codec->frame_size > 0 ? codec->frame_size : 1024;
    frame->format = codec->sample_fmt;
    frame->nb_samples = frameSize;
    check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), kCXErrNilP);
    check(av_frame_get_buffer(frame.get(), 0), kCXErrNilP);
    std::vector<float> interleaved(size_t(frameSize) * size_t(info.channels));
    int64_t pts = 0;
    for (;;) {
      const sf_count_t n = sf_readf_float(input.get(), interleaved.data(), frameSize);
      if (n <= 0) break;
      check(av_frame_make_writable(frame.get()), kCXErrNilP);
      for (int c = 0; c < info.channels; ++c)
        for (sf_count_t i = 0; i < n; ++i)
          store(*frame, sampleFormat, info.channels, c, i, interleaved[size_t(i) * size_t(info.channels) + size_t(c)]);
      // A short last frame is padded with silence for an encoder that
      // takes whole frames only.
      const bool padded =
          n < frameSize && !(encoder->capabilities & (AV_CODEC_CAP_SMALL_LAST_FRAME | AV_CODEC_CAP_VARIABLE_FRAME_SIZE));
      if (padded)
        for (int c = 0; c < info.channels; ++c)
          for (int64_t i = n; i < frameSize; ++i) store(*frame, sampleFormat, info.channels, c, i, 0.0f);
      frame->nb_samples = padded ? frameSize : int(n);
      frame->pts = pts;
      pts += n;
      check(avcodec_send_frame(codec.get(), frame.get()), kWriteFailed);
      drain(codec.get(), format.get(), stream, packet.get());
      // Only the last frame may be short.
      if (n < frameSize) break;
    }
    check(avcodec_send_frame(codec.get(), nullptr), kWriteFailed);
    drain(codec.get(), format.get(), stream, packet.get());
    check(av_write_trailer(format.get()), kWriteFailed);
    check(avio_closep(&format->pb), kWriteFailed);
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

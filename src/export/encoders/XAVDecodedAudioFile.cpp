// The encoders' module's decoder: AAC and ALAC in MPEG-4 files, ADTS AAC
// streams and Ogg Vorbis or Opus streams, demuxed by libavformat and decoded
// by libavcodec into blocks of interleaved frames for the audio-file services.

#include "platform/audiotoolbox/DecodedAudioFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr OSStatus kNotDecodedHere = FourCharCode("typ?");
constexpr OSStatus kDamaged = FourCharCode("dta?");
constexpr OSStatus kCodecRefused = FourCharCode("fmt?");
constexpr OSStatus kSinkRefused = FourCharCode("wrt?");
constexpr OSStatus kMemFull = -108;
// Channels and rates past these are a damaged header, not a file to decode.
constexpr int kMaxChannels = 64;
constexpr int kMaxSampleRate = 768000;
// The time table of a sound file gives its packets their frames within this
// factor (an HE-AAC stream's container may count its frames at the core rate).
constexpr int64_t kTimeTableSlack = 2;
constexpr const char kTimeTablesDamaged[] =
    "its time tables (the 'stts' or 'mdhd' box) do not match the packets its sample table holds";

bool isMPEG4Demuxer(const char* name) { return std::strstr(name, "mp4") != nullptr; }

// A float sample as a left-justified 32-bit word: past full scale it clips,
// and NaN is silence.
int32_t floatToWord(float x) {
  if (!(x == x)) return 0;
  if (x >= 1.0f) return std::numeric_limits<int32_t>::max();
  if (x <= -1.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(x * 2147483648.0f);
}

// The time-table verdicts of the last MPEG-4 files checked. A file is
// opened several times on its way into a project (its listing, the import's
// look, the decode): each asks again, and only the first parses the file a
// second time. A file rewritten since (another inode, size, or change time)
// is parsed again.
class TimeTableVerdicts {
public:
  static TimeTableVerdicts& shared() {
    static TimeTableVerdicts verdicts;
    return verdicts;
  }
  // The verdict known for the file as it stands, else none.
  std::optional<bool> find(const struct stat& st) {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_)
      if (e.used && sameFile(e.st, st)) return e.matches;
    return std::nullopt;
  }
  void keep(const struct stat& st, bool matches) {
    std::lock_guard lock(mutex_);
    entries_[next_] = {true, st, matches};
    next_ = (next_ + 1) % entries_.size();
  }

private:
  struct Entry {
    bool used = false;
    struct stat st {};
    bool matches = true;
  };
  static bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
  }
  std::mutex mutex_;
  std::array<Entry, 8> entries_{};
  size_t next_ = 0;
};

class Decoder {
public:
  ~Decoder() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&codec_);
    avformat_close_input(&format_);
  }
  OSStatus run(const char* path, DecodedAudioInfo* info, DecodedAudioSink sink, void* context);

private:
  OSStatus open(const char* path, DecodedAudioInfo* info);
  // Hands the decoder's frames to the sink: 0, kSinkRefused when the sink
  // stops, kDamaged for a frame of another layout.
  OSStatus deliver(DecodedAudioSink sink, void* context);
  bool interleave(const AVFrame& frame);
  // Whether the time table of an MPEG-4 file, read without its edit list,
  // gives its packets about the frames they hold; true where that is not known.
  // The file's verdict is kept: a later open of the same file asks it again.
  bool timeTableMatchesPackets(const std::string& path) const;
  bool parseTimeTableMatchesPackets(const std::string& url) const;

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  bool lossless_ = false;
  int64_t delivered_ = 0;
  // The frames the container declares, where its edit list or duration
  // says where the audio ends (the encoder's end padding is past it); -1
  // where the decoder's own length is the length.
  int64_t end_ = -1;
  bool mpeg4_ = false;
  std::vector<float> floats_;
  std::vector<int32_t> ints_;
};

OSStatus Decoder::open(const char* path, DecodedAudioInfo* info) {
  // Only a plain file, only the three demuxers: a name never selects a
  // protocol, and no other container is probed here.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,aac,ogg", 0);
  const std::string url = std::string("file:") + path;
  const int opened = avformat_open_input(&format_, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  // The caller saw an MPEG-4, Ogg or ADTS header: a file no demuxer here can
  // open is a damaged one.
  if (opened < 0) return kDamaged;
  if (avformat_find_stream_info(format_, nullptr) < 0) return kDamaged;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream_ < 0) return kNotDecodedHere;
  const AVStream* stream = format_->streams[stream_];
  const AVCodecParameters* par = stream->codecpar;
  const bool ogg = std::strcmp(format_->iformat->name, "ogg") == 0;
  if (ogg ? par->codec_id != AV_CODEC_ID_VORBIS && par->codec_id != AV_CODEC_ID_OPUS
          : par->codec_id != AV_CODEC_ID_AAC && par->codec_id != AV_CODEC_ID_ALAC)
    return kCodecRefused;
  const AVCodec* decoder = avcodec_find_decoder(par->codec_id);
  if (!decoder) return kCodecRefused;
  codec_ = avcodec_alloc_context3(decoder);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!codec_ || !frame_ || !packet_) return kMemFull;
  if (avcodec_parameters_to_context(codec_, par) < 0 || avcodec_open2(codec_, decoder, nullptr) < 0) return kDamaged;
  const int channels = codec_->ch_layout.nb_channels;
  if (channels <= 0 || channels > kMaxChannels || codec_->sample_rate <= 0 || codec_->sample_rate > kMaxSampleRate)
    return kDamaged;

  lossless_ = par->codec_id == AV_CODEC_ID_ALAC;
  mpeg4_ = isMPEG4Demuxer(format_->iformat->name);
  info->fileType = uint32_t(FourCharCode(mpeg4_ ? "m4af" : ogg ? "OggS" : "adts"));
  info->sampleRate = uint32_t(codec_->sample_rate);
  info->channels = uint32_t(channels);
  info->bitsPerSample = 0;
  if (lossless_) {
    const int bits = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : 16;
    info->bitsPerSample = bits <= 16 ? 16 : bits <= 24 ? 24 : 32;
  }
  info->framesAnnounced = -1;
  // An Ogg stream's own length may mislead: only its packets count, and the
  // length it gives shows the progress only.
  int64_t declared = -1;
  if (stream->duration > 0 && stream->time_base.num > 0 && stream->time_base.den > 0)
    declared = av_rescale_q(stream->duration, stream->time_base, AVRational{1, codec_->sample_rate});
  if (ogg)
    info->framesEstimated = declared;
  else
    info->framesAnnounced = declared;
  if (mpeg4_) {
    // The edit list applied to a damaged time table keeps next to nothing.
    if (!timeTableMatchesPackets(path)) {
      info->damage = kTimeTablesDamaged;
      return kDamaged;
    }
    end_ = info->framesAnnounced;
    // The last packet its sample table names ends past the file: cut short.
    const int entries = avformat_index_get_entries_count(stream);
    const AVIndexEntry* last =
        entries > 0 ? avformat_index_get_entry(const_cast<AVStream*>(stream), entries - 1) : nullptr;
    const int64_t size = format_->pb ? avio_size(format_->pb) : -1;
    if (last && size > 0) info->dataPastEnd = last->pos + int64_t(last->size) > size ? 1 : 0;
  }
  return 0;
}

bool Decoder::interleave(const AVFrame& frame) {
  const int channels = codec_->ch_layout.nb_channels;
  if (frame.ch_layout.nb_channels != channels || frame.nb_samples < 0) return false;
  const size_t n = size_t(frame.nb_samples) * size_t(channels);
  const auto format = AVSampleFormat(frame.format);
  const bool planar = av_sample_fmt_is_planar(format) != 0;
  auto sample = [&](int c, int i) -> const uint8_t* {
    const int bytes = av_get_bytes_per_sample(format);
    return planar ? frame.extended_data[c] + size_t(i) * size_t(bytes)
                  : frame.extended_data[0] + (size_t(i) * size_t(channels) + size_t(c)) * size_t(bytes);
  };
  const AVSampleFormat packed = av_get_packed_sample_fmt(format);
  if (packed != AV_SAMPLE_FMT_FLT && packed != AV_SAMPLE_FMT_S16 && packed != AV_SAMPLE_FMT_S32) return false;
  if (lossless_)
    ints_.resize(n);
  else
    floats_.resize(n);
  // The lossy decoders' own layout, planar floats, in one plain loop.
  if (!lossless_ && planar && packed == AV_SAMPLE_FMT_FLT) {
    for (int c = 0; c < channels; ++c) {
      const auto* in = reinterpret_cast<const float*>(frame.extended_data[c]);
      float* out = floats_.data() + c;
      for (int i = 0; i < frame.nb_samples; ++i) {
        const float x = in[i];
        out[size_t(i) * size_t(channels)] = std::isfinite(x) ? x : 0.0f;
      }
    }
    return true;
  }
  for (int i = 0; i < frame.nb_samples; ++i)
    for (int c = 0; c < channels; ++c) {
      const uint8_t* p = sample(c, i);
      const size_t at = size_t(i) * size_t(channels) + size_t(c);
      int32_t word = 0;
      float x = 0;
      if (packed == AV_SAMPLE_FMT_FLT) {
        std::memcpy(&x, p, sizeof x);
        if (lossless_) word = floatToWord(x);
      } else if (packed == AV_SAMPLE_FMT_S16) {
        int16_t s;
        std::memcpy(&s, p, sizeof s);
        word = int32_t(uint32_t(int32_t(s)) << 16);
        x = float(s) / 32768.0f;
      } else {
        std::memcpy(&word, p, sizeof word);
        x = float(double(word) / 2147483648.0);
      }
      if (lossless_)
        ints_[at] = word;
      else
        floats_[at] = std::isfinite(x) ? x : 0.0f;
    }
  return true;
}

OSStatus Decoder::deliver(DecodedAudioSink sink, void* context) {
  while (avcodec_receive_frame(codec_, frame_) == 0) {
    const bool ok = interleave(*frame_);
    int64_t frames = frame_->nb_samples;
    av_frame_unref(frame_);
    if (!ok) return kDamaged;
    if (end_ >= 0) frames = std::min(frames, end_ - delivered_);
    if (frames <= 0) continue;
    const void* block = lossless_ ? static_cast<const void*>(ints_.data()) : static_cast<const void*>(floats_.data());
    if (!sink(context, block, frames)) return kSinkRefused;
    delivered_ += frames;
  }
  return 0;
}

OSStatus Decoder::run(const char* path, DecodedAudioInfo* info, DecodedAudioSink sink, void* context) {
  if (const OSStatus s = open(path, info)) return s;
  for (;;) {
    const int read = av_read_frame(format_, packet_);
    // A read error past the first frames is a file cut short: what came
    // before it is kept.
    if (read < 0) break;
    if (end_ >= 0 && delivered_ >= end_) {
      av_packet_unref(packet_);
      break;
    }
    if (packet_->stream_index == stream_) {
      // A damaged packet is skipped, as players do; the rest decodes.
      (void)avcodec_send_packet(codec_, packet_);
      if (const OSStatus s = deliver(sink, context)) {
        av_packet_unref(packet_);
        return s;
      }
    }
    av_packet_unref(packet_);
  }
  (void)avcodec_send_packet(codec_, nullptr);
  if (const OSStatus s = deliver(sink, context)) return s;
  return delivered_ == 0 ? kDamaged : 0;
}

bool Decoder::timeTableMatchesPackets(const std::string& path) const {
  // Stamped before its parse: a file rewritten meanwhile has another stamp.
  struct stat st {};
  const bool stamped = format_->pb && ::stat(path.c_str(), &st) == 0;
  if (stamped)
    if (const std::optional<bool> known = TimeTableVerdicts::shared().find(st)) return *known;
  const bool matches = parseTimeTableMatchesPackets(std::string("file:") + path);
  if (stamped) TimeTableVerdicts::shared().keep(st, matches);
  return matches;
}

bool Decoder::parseTimeTableMatchesPackets(const std::string& url) const {
  const AVCodecParameters* par = format_->streams[stream_]->codecpar;
  int64_t perPacket = par->frame_size;
  // An ALAC stream's frames per packet lead its configuration (24 bytes, or
  // 36 with the atom's header before them).
  if (perPacket <= 0 && par->codec_id == AV_CODEC_ID_ALAC && (par->extradata_size == 24 || par->extradata_size == 36)) {
    const uint8_t* p = par->extradata + (par->extradata_size == 36 ? 12 : 0);
    perPacket = int64_t(p[0]) << 24 | int64_t(p[1]) << 16 | int64_t(p[2]) << 8 | p[3];
  }
  // A packet of more frames than this is no packet of these codecs: not known.
  constexpr int64_t kMaxPerPacket = int64_t(1) << 20;
  if (perPacket <= 0 || perPacket > kMaxPerPacket || par->sample_rate <= 0) return true;
  AVFormatContext* plain = nullptr;
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  av_dict_set(&options, "format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2", 0);
  av_dict_set(&options, "ignore_editlist", "1", 0);
  const int opened = avformat_open_input(&plain, url.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return true;
  bool matches = true;
  if (stream_ < int(plain->nb_streams)) {
    const AVStream* st = plain->streams[stream_];
    if (st->nb_frames > 0 && st->duration > 0 && st->time_base.num > 0 && st->time_base.den > 0) {
      const int64_t frames = av_rescale_q(st->duration, st->time_base, AVRational{1, par->sample_rate});
      const int64_t held = st->nb_frames * perPacket;
      matches = frames >= (held - 2 * perPacket) / kTimeTableSlack && frames <= held * kTimeTableSlack + 2 * perPacket;
    }
  }
  avformat_close_input(&plain);
  return matches;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) OSStatus brev_decode_audio_file(const char* path,
                                                                                  DecodedAudioInfo* info,
                                                                                  DecodedAudioSink sink,
                                                                                  void* context) {
  if (!path || !info || !sink) return -50;
  av_log_set_level(AV_LOG_QUIET);
  try {
    Decoder decoder;
    return decoder.run(path, info, sink, context);
  } catch (const std::bad_alloc&) {
    return kMemFull;
  }
}

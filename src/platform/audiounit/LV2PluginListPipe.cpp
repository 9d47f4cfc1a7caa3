/*
 * Turns a plug-in list into one flat byte string and back. The stream is a magic, a count, then
 * for each plug-in a kind byte and three length-prefixed texts, so write and read must change
 * together. The end of the stream marks the end of the list, so read returns only once the writing
 * end is closed everywhere. take supplies the descriptor to read from, and consumes the
 * environment variables that name it.
 */
#include "platform/audiounit/LV2PluginListPipe.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[8] = {'B', 'R', 'E', 'V', 'L', 'V', '2', '\1'};
constexpr uint32_t kMaxPlugins = 1u << 16;
constexpr uint32_t kMaxText = 1u << 16;

// Low byte first whatever the machine's byte order: 258 goes out as 02 01 00 00.
void putWord(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putText(std::string& out, const std::string& s) {
  putWord(out, static_cast<uint32_t>(s.size()));
  out += s;
}

// Keeps at no greater than in.size(), so the subtraction in the bounds checks cannot wrap.
struct Reader {
  const std::string& in;
  size_t at = 0;
  bool word(uint32_t& v) {
    if (in.size() - at < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    at += 4;
    return true;
  }
  bool text(std::string& s) {
    uint32_t n = 0;
    // The length is checked against what is left before the copy, so a short stream fails instead
    // of yielding a truncated text.
    if (!word(n) || n > kMaxText || in.size() - at < n) return false;
    s.assign(in, at, n);
    at += n;
    return true;
  }
};

bool parseInt(const char* text, long long& value) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text, &end, 10);
  // The end pointer must reach the terminator, so "12x" is refused rather than read as 12.
  return errno == 0 && end && *end == '\0';
}

}  // namespace

namespace LV2PluginListPipe {

bool write(int fd, const std::vector<LV2PluginInfo>& plugins) {
  if (plugins.size() > kMaxPlugins) return false;
  std::string out(kMagic, sizeof kMagic);
  putWord(out, static_cast<uint32_t>(plugins.size()));
  for (const LV2PluginInfo& p : plugins) {
    // The same limits as the reader's; nothing has been sent yet, so a refusal here leaves the
    // pipe empty.
    if (p.uri.size() > kMaxText || p.name.size() > kMaxText || p.author.size() > kMaxText) return false;
    out.push_back(static_cast<char>(p.kind));
    putText(out, p.uri);
    putText(out, p.name);
    putText(out, p.author);
  }
  size_t done = 0;
  while (done < out.size()) {
    // A pipe may accept only part of the bytes, so the loop resumes at done.
    const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<std::vector<LV2PluginInfo>> read(int fd) {
  // Far beyond any installed set; a stream past it is not a list.
  constexpr size_t kMaxBytes = size_t{64} << 20;
  std::string in;
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    if (in.size() + static_cast<size_t>(n) > kMaxBytes) return std::nullopt;
    in.append(buffer, static_cast<size_t>(n));
  }
  if (in.size() < sizeof kMagic || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
  Reader r{in, sizeof kMagic};
  uint32_t count = 0;
  if (!r.word(count) || count > kMaxPlugins) return std::nullopt;
  std::vector<LV2PluginInfo> plugins;
  plugins.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    if (r.at >= in.size()) return std::nullopt;
    const auto kind = static_cast<unsigned char>(in[r.at++]);
    // Checked before the cast: 0 to 2 pass, 3 fails. A kind added after Instrument needs this
    // bound moved.
    if (kind > static_cast<unsigned char>(LV2PluginKind::Instrument)) return std::nullopt;
    LV2PluginInfo p;
    p.kind = static_cast<LV2PluginKind>(kind);
    if (!r.text(p.uri) || !r.text(p.name) || !r.text(p.author)) return std::nullopt;
    plugins.push_back(std::move(p));
  }
  if (r.at != in.size()) return std::nullopt;
  return plugins;
}

std::optional<Handover> take() {
  long long fd = -1, writer = -1;
  const bool named = parseInt(std::getenv(kFdVariable), fd) && parseInt(std::getenv(kWriterVariable), writer);
  // Cleared even when parsing failed, so a malformed handover is not inherited either.
  unsetenv(kFdVariable);
  unsetenv(kWriterVariable);
  if (!named || fd < 0 || fd > 65535 || writer <= 0) return std::nullopt;
  struct stat st {};
  if (fstat(static_cast<int>(fd), &st) != 0 || !S_ISFIFO(st.st_mode)) return std::nullopt;
  // The program's own children do not inherit it.
  fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
  return Handover{static_cast<int>(fd), static_cast<pid_t>(writer)};
}

}  // namespace LV2PluginListPipe

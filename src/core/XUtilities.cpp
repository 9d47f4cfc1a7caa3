/*
 * Converts between milliseconds, sample frames, clock text, CD time and tempo, and also makes
 * names, checks codes, parses numbers and runs commands. The time parsers split at colons and read
 * the fields with intValue, so a field without digits counts as 0 instead of raising an error.
 * Conversions to whole units cut off the fraction rather than round. The only state kept between
 * calls is the identifier counter.
 */
#include "core/XUtilities.h"

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>

#include "core/XURLOpener.h"
#include "platform/foundation/SystemLog.h"

extern char** environ;

namespace {

// Keeps empty parts, so "1::2" gives "1", "" and "2", and answers at least one part even for empty
// text. The views point into the argument's text and must not outlive it.
std::vector<std::string_view> splitAtColons(std::string_view s) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t c = s.find(':', start);
    if (c == std::string_view::npos) {
      parts.push_back(s.substr(start));
      break;
    }
    parts.push_back(s.substr(start, c - start));
    start = c + 1;
  }
  return parts;
}

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
  // Short results come straight from the stack buffer; vsnprintf answers the full length even when
  // it had to cut the text, which sizes the second pass.
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  int n = vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
  std::string out(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, fmt);
  vsnprintf(out.data(), out.size(), fmt, ap);
  va_end(ap);
  out.resize(static_cast<size_t>(n));
  return out;
}

std::string numbered(const std::string& base, int64_t n) { return base + " - " + std::to_string(n); }

bool contains(const std::vector<std::string>& v, const std::string& s) {
  for (const auto& x : v)
    if (x == s) return true;
  return false;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The longest output a terminal command may put in the log.
constexpr size_t kMaxLoggedOutput = 16 * 1024;

}  // namespace

// ---- time texts ----

void XUtilities::msecToHHMMSecMsec(uint64_t ms, uint32_t& hours, uint32_t& minutes, uint32_t& secs, uint32_t& msecs) {
  // Hours are not wrapped at 24: 90061001 ms gives 25 h, 1 min, 1 s and 1 ms.
  msecs = static_cast<uint32_t>(ms % 1000);
  secs = static_cast<uint32_t>((ms / 1000) % 60);
  minutes = static_cast<uint32_t>((ms / 60000) % 60);
  hours = static_cast<uint32_t>(ms / 3600000);
}

int64_t XUtilities::hhMMSecMsecToMsec(uint32_t hours, uint32_t minutes, uint32_t secs, int64_t msecs) {
  return static_cast<int64_t>(hours) * 3600000 + static_cast<int64_t>(minutes) * 60000 +
         static_cast<int64_t>(secs) * 1000 + msecs;
}

std::string XUtilities::msecsToTime(int64_t ms, bool useDotForMSecs) {
  const bool negative = ms < 0;
  // Negating in unsigned arithmetic gives the right magnitude even for INT64_MIN, which has no
  // positive int64_t counterpart. -1500 becomes "-00:00:01:500".
  const uint64_t a = negative ? 0 - static_cast<uint64_t>(ms) : static_cast<uint64_t>(ms);
  uint32_t h, m, s, f;
  msecToHHMMSecMsec(a, h, m, s, f);
  const char* fmt = useDotForMSecs ? "%s%02d:%02d:%02d.%03d" : "%s%02d:%02d:%02d:%03d";
  return format(fmt, negative ? "-" : "", static_cast<int>(h), static_cast<int>(m), static_cast<int>(s),
                static_cast<int>(f));
}

int64_t XUtilities::timeToMSecs(std::string_view text) {
  const auto parts = splitAtColons(text);
  // Text without a colon is a plain millisecond count; otherwise four fields are required and
  // other counts yield 0. "00:01:02:500" gives 62500.
  if (parts.size() == 1) return integerValue(text);
  if (parts.size() != 4) return 0;
  return static_cast<int64_t>(intValue(parts[0])) * 3600000 + static_cast<int64_t>(intValue(parts[1])) * 60000 +
         static_cast<int64_t>(intValue(parts[2])) * 1000 + intValue(parts[3]);
}

double XUtilities::msecToFrames(double ms, double sampleRate) { return ms * sampleRate / 1000.0; }

double XUtilities::framesToMSecs(double frames, double sampleRate) {
  return sampleRate > 0 ? frames * 1000.0 / sampleRate : 0.0;
}

std::string XUtilities::framesToTime(int64_t frames, double sampleRate) {
  const int64_t ms = static_cast<int64_t>(framesToMSecs(static_cast<double>(frames), sampleRate));
  return msecsToTime(ms);
}

// Units 2 and 3 and the default build on the truncated milliseconds, unit 4 on the frames
// themselves: 588 frames at 44100 Hz are 13.33 ms, and the cut 13 ms would give CD frame 0 (0.975)
// instead of 1.
std::string XUtilities::framesToTime(int64_t frames, float sampleRate, int64_t xAxisUnit, bool useDotForMSecs) {
  const double rate = static_cast<double>(sampleRate);
  const int64_t ms = static_cast<int64_t>(framesToMSecs(static_cast<double>(frames), rate));
  switch (xAxisUnit) {
    case 1: return format("%llu", static_cast<unsigned long long>(frames));
    case 2: return format("%llu", static_cast<unsigned long long>(ms));
    case 3: return format("%.3f", static_cast<double>(static_cast<float>(ms) / 1000.0f));
    case 4:
      // From the frames, not the truncated milliseconds, which lose the last
      // CD frame at every sector boundary.
      return framesToCDTime(frames < 0 ? 0 : static_cast<uint64_t>(frames), rate);
    default: return msecsToTime(ms, useDotForMSecs);
  }
}

// ---- CD time ----

void XUtilities::msecToCDTime(uint64_t ms, uint32_t& minutes, uint32_t& secs, uint32_t& cdFrames) {
  // 1500 ms gives 112.5 CD frames, cut to 112, and 112 % 75 leaves frame 37 of second 1.
  const double f = static_cast<double>(ms) / 1000.0 * 75.0;
  cdFrames = static_cast<uint32_t>(static_cast<uint64_t>(f) % 75);
  secs = static_cast<uint32_t>((ms / 1000) % 60);
  minutes = static_cast<uint32_t>(ms / 60000);
}

namespace {
std::string cdText(uint32_t m, uint32_t s, uint32_t f) {
  return format(m <= 100 ? "%02d:%02d:%02d" : "%03d:%02d:%02d", static_cast<int>(m), static_cast<int>(s),
                static_cast<int>(f));
}
}  // namespace

std::string XUtilities::msecToCDTime(uint64_t ms) {
  uint32_t m, s, f;
  msecToCDTime(ms, m, s, f);
  return cdText(m, s, f);
}

void XUtilities::framesToCDTime(uint64_t frames, uint32_t sampleRate, uint32_t& minutes, uint32_t& secs,
                                uint32_t& cdFrames) {
  if (sampleRate == 0) {
    minutes = secs = cdFrames = 0;
    return;
  }
  using u128 = unsigned __int128;
  // The 128-bit products keep a large frame count from overflowing when multiplied by 1000 or 75;
  // the integer division then cuts exactly, with no floating-point error.
  const uint64_t ms = static_cast<uint64_t>(static_cast<u128>(frames) * 1000 / sampleRate);
  cdFrames = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<u128>(frames) * 75 / sampleRate) % 75);
  secs = static_cast<uint32_t>((ms / 1000) % 60);
  minutes = static_cast<uint32_t>(ms / 60000);
}

std::string XUtilities::framesToCDTime(uint64_t frames, double sampleRate) {
  if (!(sampleRate > 0)) return cdText(0, 0, 0);
  const double fr = static_cast<double>(frames);
  const uint64_t ms = static_cast<uint64_t>(fr * 1000.0 / sampleRate);
  const uint64_t cd = static_cast<uint64_t>(fr * 75.0 / sampleRate);
  return cdText(static_cast<uint32_t>(ms / 60000), static_cast<uint32_t>((ms / 1000) % 60),
                static_cast<uint32_t>(cd % 75));
}

uint32_t XUtilities::cdTimeToMSecs(uint32_t minutes, uint32_t seconds, uint32_t cdFrames) {
  return static_cast<uint32_t>((static_cast<double>(minutes) * 60.0 + seconds + cdFrames / 75.0) * 1000.0);
}

int64_t XUtilities::cdTimeToMSecs(std::string_view text) {
  const auto parts = splitAtColons(text);
  if (parts.size() != 3) return 0;
  return cdTimeToMSecs(static_cast<uint32_t>(intValue(parts[0])), static_cast<uint32_t>(intValue(parts[1])),
                       static_cast<uint32_t>(intValue(parts[2])));
}

uint32_t XUtilities::cdTimeToFrames(uint32_t minutes, uint32_t seconds, uint32_t cdFrames, double sampleRate) {
  // The sum is formed in double and cut once at the end, so the parts' fractions are not lost
  // separately. At 44100 Hz, 00:01:01 gives 44100 + 588 = 44688.
  return static_cast<uint32_t>(static_cast<double>(minutes) * 60.0 * sampleRate +
                               static_cast<double>(seconds) * sampleRate +
                               static_cast<double>(cdFrames) * sampleRate / 75.0);
}

uint32_t XUtilities::cdTimeToFrames(uint32_t minutes, uint32_t seconds, uint32_t cdFrames) {
  return cdTimeToFrames(minutes, seconds, cdFrames, 44100.0);
}

int64_t XUtilities::cdTimeToFrames(std::string_view text, double sampleRate) {
  const auto parts = splitAtColons(text);
  if (parts.size() != 3) return 0;
  return cdTimeToFrames(static_cast<uint32_t>(intValue(parts[0])), static_cast<uint32_t>(intValue(parts[1])),
                        static_cast<uint32_t>(intValue(parts[2])), sampleRate);
}

// 588 is 44100 / 75, the sample frames of one CD sector at 44100 Hz; other rates do not apply
// here.
uint64_t XUtilities::cdSectorsToFrames(uint32_t sectors) { return static_cast<uint32_t>(sectors * 588u); }

double XUtilities::framesToCDSectors(uint64_t frames) { return static_cast<double>(frames) / 588.0; }

// ---- tempo ----

double XUtilities::bpmToFrames(double sampleRate, uint32_t beats, double bpm) {
  // Four beats at 120 bpm and 44100 Hz take 44100 * 60 * 4 / 120 = 88200 frames, and framesToBpm
  // turns 88200 back into 120. A zero or negative tempo gives 0.
  return bpm > 0 ? sampleRate * 60.0 * beats / bpm : 0.0;
}

double XUtilities::framesToBpm(double sampleRate, uint32_t beats, uint64_t frames) {
  return frames != 0 ? beats * sampleRate * 60.0 / static_cast<double>(frames) : 0.0;
}

double XUtilities::bpmToMSecs(uint32_t beats, double bpm) { return bpm > 0 ? beats * 60000.0 / bpm : 0.0; }

double XUtilities::msecsToBpm(uint32_t beats, uint64_t msecs) {
  return msecs != 0 ? beats * 60000.0 / static_cast<double>(msecs) : 0.0;
}

// ---- identifiers and names ----

uint64_t XUtilities::requestUniqueID() {
  static std::atomic<uint64_t> counter{1000};
  // The atomic increment gives concurrent callers different values. The count starts again at 1000
  // in each process, so the numbers are unique only within one run.
  return counter.fetch_add(1);
}

std::string XUtilities::itemUniqueName(const std::vector<std::string>& names, std::string_view nameSeed,
                                       int64_t offset) {
  const std::string seed(nameSeed);
  int64_t n = offset > 0 ? offset : 1;
  // A positive offset numbers the first candidate too; otherwise the bare seed is tried first.
  // With "Kick" and "Kick - 1" taken and offset 0, the answer is "Kick - 2".
  std::string candidate = offset > 0 ? numbered(seed, n++) : seed;
  while (contains(names, candidate)) candidate = numbered(seed, n++);
  return candidate;
}

std::vector<std::string> XUtilities::checkForDuplicateNames(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  out.reserve(names.size());
  for (const auto& name : names) {
    std::string candidate = name;
    // Each name is compared with those already accepted, not with later input, so the first holder
    // keeps its name and the order stays: "A", "A", "A - 2" becomes "A", "A - 2", "A - 2 - 2".
    for (int64_t n = 2; contains(out, candidate); ++n) candidate = numbered(name, n);
    out.push_back(std::move(candidate));
  }
  return out;
}

// ---- codes ----

bool XUtilities::checkIsrcCode(std::string_view text) {
  // Empty text and a single blank count as valid, so a true answer does not prove that a code is
  // present.
  if (text.empty() || text == " ") return true;
  // Every valid character is ASCII, so bytes count as characters here.
  if (text.size() != 12) return false;
  for (size_t i = 0; i < 12; ++i) {
    const char c = text[i];
    const bool ok = i < 2 ? isAsciiLetter(c) : i < 5 ? (isAsciiLetter(c) || isAsciiDigit(c)) : isAsciiDigit(c);
    if (!ok) return false;
  }
  return true;
}

bool XUtilities::checkCDEanUpcCode(std::string_view text) {
  // The disc stores the code as BCD: only the ASCII digits have a value
  // there, so bytes count as characters and any other byte fails.
  if (text.size() != 12 && text.size() != 13) return false;
  // Only the length and the characters are tested; the check digit is not verified.
  return std::all_of(text.begin(), text.end(), [](char c) { return isAsciiDigit(c); });
}

// ---- texts and numbers ----

int64_t XUtilities::integerValue(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\f' || text[i] == '\v'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t v = 0;
  bool overflow = false;
  for (; i < text.size() && isAsciiDigit(text[i]); ++i) {
    const uint64_t d = static_cast<uint64_t>(text[i] - '0');
    // The bound is 2^63, one above INT64_MAX, so that the digits of INT64_MIN still fit:
    // 922337203685477580 accepts a following 8 but not a 9. Testing before the multiplication
    // keeps v from wrapping.
    if (v > (static_cast<uint64_t>(INT64_MAX) + 1 - d) / 10) overflow = true;
    if (!overflow) v = v * 10 + d;
  }
  if (negative) {
    if (overflow || v > static_cast<uint64_t>(INT64_MAX) + 1) return INT64_MIN;
    return static_cast<int64_t>(0 - v);
  }
  if (overflow || v > static_cast<uint64_t>(INT64_MAX)) return INT64_MAX;
  return static_cast<int64_t>(v);
}

int32_t XUtilities::intValue(std::string_view text) {
  const int64_t v = integerValue(text);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

bool XUtilities::numToCString(int32_t num, char* cString, size_t maxLength) {
  if (!cString || maxLength == 0) return false;
  char buf[16];
  const int n = snprintf(buf, sizeof buf, "%d", num);
  // The terminator counts: "-12" needs a maxLength of 4. On failure cString is left untouched.
  if (n < 0 || static_cast<size_t>(n) + 1 > maxLength) return false;
  memcpy(cString, buf, static_cast<size_t>(n) + 1);
  return true;
}

int32_t XUtilities::cStringToNum(const char* cString) {
  // Every byte decodes in Mac OS Roman, and digits, signs and blanks are
  // ASCII there: only a missing text fails.
  if (!cString) return 0;
  return intValue(cString);
}

char* XUtilities::formatError(char* buffer, int32_t error) {
  const uint32_t v = static_cast<uint32_t>(error);
  bool printable = true;
  char c[4];
  for (int i = 0; i < 4; ++i) {
    // Shifting takes the highest byte first whatever the host's byte order, so 0x666D743F reads
    // 'fmt?'. One byte outside 0x20 to 0x7E makes the whole value unprintable.
    c[i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    const unsigned char u = static_cast<unsigned char>(c[i]);
    if (u < 0x20 || u > 0x7E) printable = false;
  }
  if (printable) {
    buffer[0] = '\'';
    memcpy(buffer + 1, c, 4);
    buffer[5] = '\'';
    buffer[6] = '\0';
  } else {
    // The longest decimal text of a 32-bit status needs 12 bytes; the
    // caller's buffer is only promised 7.
    char tmp[16];
    snprintf(tmp, sizeof tmp, "%d", error);
    memcpy(buffer, tmp, strlen(tmp) + 1);
  }
  return buffer;
}

std::string XUtilities::hexBufferToString(const void* bytes, uint32_t len) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  if (!bytes) return out;
  out.reserve(static_cast<size_t>(len) * 2);
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (uint32_t i = 0; i < len; ++i) {
    out.push_back(kHex[p[i] >> 4]);
    out.push_back(kHex[p[i] & 0xF]);
  }
  return out;
}

std::string XUtilities::stringByDeletingLR(std::string_view name) {
  std::string s(name);
  if (s.empty() || (s.back() != 'L' && s.back() != 'R')) return s;
  s.pop_back();
  // Each entry removes at most one character, in this order; the blank stands at both ends for
  // names like "Drums - L", which shrinks to "Drums - ", "Drums -", "Drums " and "Drums".
  for (char sep : {' ', '.', '-', ' '})
    if (!s.empty() && s.back() == sep) s.pop_back();
  return s;
}

// ---- system ----

void XUtilities::launchURL(std::string_view text) { XURLOpener::open(std::string(text)); }

int XUtilities::runTerminalCommand(std::string_view launchPath, const std::vector<std::string>& args) {
  const std::string path(launchPath);
  std::vector<char*> argv;
  // argv borrows the texts of path and args. posix_spawn makes no PATH search, so launchPath must
  // lead to the program itself.
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the child and of programs other threads
  // start meanwhile; the dup2 copies on stdout and stderr do not inherit the flag.
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end must be closed before reading, or read() would never report end of
  // file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    SystemLogf("runTerminalCommand: cannot run %s: %s", path.c_str(), strerror(rc));
    return -1;
  }

  std::string output;
  size_t dropped = 0;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Output beyond the cap is still read, only counted: a child facing a full pipe would block
    // and never exit. room falls to 0 and cannot wrap, since output never grows past the cap.
    const size_t room = kMaxLoggedOutput - output.size();
    const size_t take = std::min(room, static_cast<size_t>(n));
    output.append(buf, take);
    dropped += static_cast<size_t>(n) - take;
  }
  close(fds[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
  // The cap can cut a multi-byte character in two; the round trip through QString replaces such
  // invalid bytes, so the log gets valid UTF-8.
  std::string text = QString::fromUtf8(output.data(), static_cast<qsizetype>(output.size())).toStdString();
  if (dropped) text += "\n[" + std::to_string(dropped) + " more bytes not logged]";
  SystemLog("outputString:\ncommand returned:" + text);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a child ended by signal 9 answers 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int XUtilities::macOSVersion() {
  struct utsname u;
  if (uname(&u) != 0) return 0;
  const char* dot = strchr(u.release, '.');
  // intValue stops at the next dot, so release "6.8.0" gives 8. Without a dot, or when uname
  // fails, the answer is 0.
  return dot ? intValue(dot + 1) : 0;
}

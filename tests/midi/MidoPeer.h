#pragma once
// A mido process on JACK MIDI (python-rtmidi backend): one virtual output
// port (a source for us) and one virtual input port (a destination), driven
// line by line over pipes:
//   send HEX...        sends one message (raw bytes; a sysex may be partial)
//   sendsplit N HEX... sends the first N bytes, then the rest three at a time
//   recv N MS          prints up to N received messages as "msg HEX...", then "done"
//   close_out/open_out closes or reopens the output port (same names)
//   open_extra NAME    opens one more virtual output port named NAME
//   close_extra        closes it
// Each command answers one line ending in "ok" or "done".

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace brevtest {

class MidoPeer {
public:
  // `outClient:outPort` becomes a source, `inClient:inPort` a destination.
  MidoPeer(const std::string& outClient, const std::string& outPort, const std::string& inClient,
           const std::string& inPort)
      : MidoPeer(kScript, {outClient, outPort, inClient, inPort}) {}
  // Another line-driven peer: `script` is run by python3 -c with the
  // arguments and must print "ready" first.
  MidoPeer(const char* script, const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return;
    std::vector<const char*> argv = {"python3", "-u", "-c", script};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], 0);
      dup2(fromChild[1], 1);
      close(toChild[1]);
      close(fromChild[0]);
      execv("/usr/bin/python3", const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
    ready_ = readLine(10000) == "ready";
  }
  ~MidoPeer() {
    if (pid_ > 0) {
      command("quit", 2000);
      close(in_);
      close(out_);
      int status = 0;
      for (int i = 0; i < 30 && waitpid(pid_, &status, WNOHANG) == 0; ++i) usleep(100000);
      if (waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
      }
    }
  }
  bool ready() const { return ready_; }

  bool send(const std::vector<uint8_t>& bytes) {
    std::ostringstream s;
    s << "send";
    for (uint8_t b : bytes) s << ' ' << std::hex << int(b);
    return command(s.str(), 5000) == "ok";
  }
  // The first `first` bytes as one message, the rest in pieces of three.
  bool sendSplit(const std::vector<uint8_t>& bytes, size_t first) {
    std::ostringstream s;
    s << "sendsplit " << first;
    for (uint8_t b : bytes) s << ' ' << std::hex << int(b);
    return command(s.str(), 5000) == "ok";
  }
  // Up to `count` messages, waiting at most `ms` for them all.
  std::vector<std::vector<uint8_t>> receive(size_t count, int ms) {
    writeLine("recv " + std::to_string(count) + " " + std::to_string(ms));
    std::vector<std::vector<uint8_t>> got;
    for (;;) {
      const std::string line = readLine(ms + 5000);
      if (line.rfind("msg", 0) != 0) break;
      std::istringstream s(line.substr(3));
      std::vector<uint8_t> bytes;
      unsigned v;
      while (s >> std::hex >> v) bytes.push_back(static_cast<uint8_t>(v));
      got.push_back(bytes);
    }
    return got;
  }
  bool closeOut() { return command("close_out", 5000) == "ok"; }
  bool openOut() { return command("open_out", 5000) == "ok"; }
  bool openExtra(const std::string& name) { return command("open_extra " + name, 5000) == "ok"; }
  bool closeExtra() { return command("close_extra", 5000) == "ok"; }

  // One command line, and its one answer line (empty after `ms`).
  std::string command(const std::string& c, int ms) {
    writeLine(c);
    return readLine(ms);
  }
  void writeLine(const std::string& l) {
    const std::string s = l + "\n";
    if (::write(in_, s.data(), s.size()) < 0) return;
  }
  std::string readLine(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const size_t nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return {};
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
      char buf[4096];
      const ssize_t n = ::read(out_, buf, sizeof buf);
      if (n <= 0) return {};
      buffer_.append(buf, static_cast<size_t>(n));
    }
  }

private:
  static constexpr const char* kScript = R"PY(
import sys, queue, time
import mido
mido.set_backend('mido.backends.rtmidi/UNIX_JACK')
out_client, out_name, in_client, in_name = sys.argv[1:5]
got = queue.Queue()
def opened_out():
    return mido.open_output(out_name, client_name=out_client)
out = opened_out()
inp = mido.open_input(in_name, client_name=in_client, callback=lambda m: got.put(m.bytes()))
extra = None
print('ready', flush=True)
for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    cmd = words[0]
    if cmd == 'quit':
        break
    if cmd == 'send':
        data = [int(w, 16) for w in words[1:]]
        out._rt.send_message(data)
        print('ok', flush=True)
    elif cmd == 'sendsplit':
        first = int(words[1])
        data = [int(w, 16) for w in words[2:]]
        out._rt.send_message(data[:first])
        for i in range(first, len(data), 3):
            out._rt.send_message(data[i:i + 3])
        print('ok', flush=True)
    elif cmd == 'recv':
        count, ms = int(words[1]), int(words[2])
        deadline = time.time() + ms / 1000.0
        n = 0
        while n < count:
            left = deadline - time.time()
            if left <= 0:
                break
            try:
                m = got.get(timeout=left)
            except queue.Empty:
                break
            print('msg ' + ' '.join('%x' % b for b in m), flush=True)
            n += 1
        print('done', flush=True)
    elif cmd == 'close_out':
        out.close()
        print('ok', flush=True)
    elif cmd == 'open_out':
        out = opened_out()
        print('ok', flush=True)
    elif cmd == 'open_extra':
        extra = mido.open_output(words[1], client_name=words[1])
        print('ok', flush=True)
    elif cmd == 'close_extra':
        extra.close()
        extra = None
        print('ok', flush=True)
)PY";

  pid_t pid_ = -1;
  int in_ = -1, out_ = -1;
  bool ready_ = false;
  std::string buffer_;
};

}  // namespace brevtest

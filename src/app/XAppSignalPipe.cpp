/*
 * Turns signals into ordinary calls on the event loop: the handler writes the signal number into
 * one end of a socket pair, and drain reads it from the other.
 */
#include "app/XAppSignalPipe.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int gFds[2] = {-1, -1};
struct sigaction gPrevTerm, gPrevInt;

void onSignal(int sig) {
  const unsigned char byte = static_cast<unsigned char>(sig);
  // Nothing else is safe here; a full pipe already holds a wake-up.
  [[maybe_unused]] ssize_t n = ::write(gFds[0], &byte, 1);
}

}  // namespace

XAppSignalPipe::XAppSignalPipe(std::function<void(int)> callback, QObject* parent)
    : QObject(parent), onSignal_(std::move(callback)) {
  // On failure notifier_ stays null and no handler is installed, which the destructor relies on.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, gFds) != 0) return;
  notifier_ = new QSocketNotifier(gFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] { drain(); });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, &gPrevTerm);
  sigaction(SIGINT, &sa, &gPrevInt);
}

XAppSignalPipe::~XAppSignalPipe() {
  if (!notifier_) return;
  // Handlers are restored before the descriptors close, so onSignal cannot write to a closed one.
  sigaction(SIGTERM, &gPrevTerm, nullptr);
  sigaction(SIGINT, &gPrevInt, nullptr);
  ::close(gFds[0]);
  ::close(gFds[1]);
  gFds[0] = gFds[1] = -1;
}

void XAppSignalPipe::drain() {
  unsigned char byte = 0;
  // Reads until the non-blocking socket is empty: one wake-up may cover several signals.
  while (::read(gFds[1], &byte, 1) == 1) {
    if (onSignal_) onSignal_(byte);
  }
}

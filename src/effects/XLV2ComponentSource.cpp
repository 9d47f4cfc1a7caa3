#include "effects/XLV2ComponentSource.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

#include "core/XThreadPlacement.h"
#include "platform/foundation/SystemLog.h"

namespace {

// ":" separates maker and name in a component's full name.
std::string withoutSeparator(std::string s) {
  std::replace(s.begin(), s.end(), ':', '-');
  return s;
}

uint32_t typeOf(LV2PluginKind kind) {
  switch (kind) {
    case LV2PluginKind::Instrument: return kXPluginTypeInstrument;
    case LV2PluginKind::MusicEffect: return kXPluginTypeMusicEffect;
    case LV2PluginKind::Effect: break;
  }
  return kXPluginTypeEffect;
}

}  // namespace

XLV2ComponentSource::~XLV2ComponentSource() {
  if (reader_.joinable()) reader_.join();
}

void XLV2ComponentSource::prefetch() {
  if (scanned_ || pending_.valid()) return;
  auto promise = std::make_shared<std::promise<std::vector<LV2PluginInfo>>>();
  pending_ = promise->get_future();
  reader_ = std::thread([promise] {
    try {
      LV2PluginScanner::installedPlugins(
          [&promise](std::vector<LV2PluginInfo> found) { promise->set_value(std::move(found)); });
    } catch (...) {
      try {
        promise->set_exception(std::current_exception());
      } catch (const std::future_error&) {
        // The list was handed over already.
      }
    }
  });
  // The reading runs beside the start-up, not in turns with it.
  XThreadPlacement::moveOffCallersCPU(reader_);
}

void XLV2ComponentSource::prefetchFrom(const LV2PluginListPipe::Handover& handover) {
  if (scanned_ || pending_.valid()) {
    if (handover.fd >= 0) close(handover.fd);
    return;
  }
  auto promise = std::make_shared<std::promise<std::vector<LV2PluginInfo>>>();
  pending_ = promise->get_future();
  reader_ = std::thread([promise, handover] {
    std::optional<std::vector<LV2PluginInfo>> list = LV2PluginListPipe::read(handover.fd);
    close(handover.fd);
    // The whole list is handed on before the writer is reaped.
    if (list) {
      SystemLogf("[XLV2ComponentSource] %zu plug-ins listed by the launcher's lister", list->size());
      promise->set_value(std::move(*list));
    }
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = waitpid(handover.writer, &status, 0)) < 0 && errno == EINTR) {
    }
    if (list) return;
    try {
      if (reaped == handover.writer && WIFSIGNALED(status)) {
        // What crashed the reading would crash the program: none are listed.
        SystemLogf("[XLV2ComponentSource] the plug-in reading process ended on signal %d: no plug-ins listed",
                   WTERMSIG(status));
        promise->set_value({});
      } else {
        promise->set_value(LV2PluginScanner::installedPlugins());
      }
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
}

bool XLV2ComponentSource::ready() const {
  return scanned_ || !pending_.valid() ||
         pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::vector<CAComponent> XLV2ComponentSource::components(uint32_t type) {
  if (!scanned_) {
    scanned_ = true;
    std::vector<LV2PluginInfo> installed = pending_.valid() ? pending_.get() : LV2PluginScanner::installedPlugins();
    for (LV2PluginInfo& p : installed) {
      CAComponent c;
      c.type = typeOf(p.kind);
      std::string name = withoutSeparator(p.name);
      c.fullName = (p.author.empty() ? std::string("Unknown Manufacturer") : withoutSeparator(p.author)) + ": " + name;
      c.uri = std::move(p.uri);
      all_.push_back(std::move(c));
    }
  }
  std::vector<CAComponent> out;
  for (const CAComponent& c : all_)
    if (c.type == type) out.push_back(c);
  return out;
}

/*
 * Turns the scanner's list into components once, then answers each request by type from that list.
 * The scan runs either on the thread started by prefetch, which passes the list through a promise,
 * or inside the first components call. The members have no lock, so the calls belong on one
 * thread.
 */
#include "effects/XLV2ComponentSource.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>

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
  // Destroying a thread that is still joinable would end the program, so this waits for the scan
  // to finish.
  if (reader_.joinable()) reader_.join();
}

void XLV2ComponentSource::prefetch() {
  if (scanned_ || pending_.valid()) return;
  auto promise = std::make_shared<std::promise<std::vector<LV2PluginInfo>>>();
  pending_ = promise->get_future();
  // The thread shares ownership of the promise and does not touch this object.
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
}

bool XLV2ComponentSource::ready() const {
  return scanned_ || !pending_.valid() || pending_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

std::vector<CAComponent> XLV2ComponentSource::components(uint32_t type) {
  if (!scanned_) {
    scanned_ = true;
    // A future gives its value only once; scanned_ keeps later calls from asking again. This waits
    // if the scan is still running.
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

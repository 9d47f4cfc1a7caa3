/*
 * Ties a sound source to whichever audio driver is current. The constructor subscribes to two
 * driver notifications and hands the object of each to a virtual handler. Channel lists and counts
 * are asked of the current driver on each call, with an empty list or 0 when there is none. Bits
 * noted by the audio I/O thread gather in one atomic word, which the time-poll tick empties before
 * the base does its own polling.
 */
#include "engine/XAudioIOManager.h"

#include <algorithm>
#include <limits>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "engine/XAudioDriver.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"

XAudioIOManager::XAudioIOManager(uint32_t numOfChannels) : XAudioGenerator(numOfChannels) {
  try {
    // A weak reference lets the observers outlive a call without keeping the manager alive; once
    // it is gone, lock() fails and the notification is dropped.
    WeakRef<XAudioIOManager> self(this);
    auto& nc = NotificationCenter::defaultCenter();
    nc.addObserver(this, kXAudioDriverAudioHardwarePropertyDevices, nullptr, [self](const Notification& n) {
      if (Ref<XAudioIOManager> s = self.lock()) s->audioHardwarePropertyDevices(n.object);
    });
    nc.addObserver(this, kXAudioDriverSwitchToDevice, nullptr, [self](const Notification& n) {
      if (Ref<XAudioIOManager> s = self.lock()) s->audioDriverSwitchToDevice(n.object);
    });
  } catch (const CXException& e) {
    ReportError("XAudioIOManager init", e.GetCode());
  } catch (const std::bad_alloc&) {
    ReportError("XAudioIOManager init", kCXErrMemFull);
  }
}

XAudioIOManager::~XAudioIOManager() { NotificationCenter::defaultCenter().removeObserversOf(this); }

std::vector<std::string> XAudioIOManager::outputChannelsList() const {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver ? driver->outputChannelsList() : std::vector<std::string>{};
}

std::vector<std::string> XAudioIOManager::inputChannelsList() const {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver ? driver->inputChannelsList() : std::vector<std::string>{};
}

bool XAudioIOManager::isCurrentDriver(const CfRef& sender) {
  if (!sender) return false;
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  return driver && driver.get() == sender.get();
}

void XAudioIOManager::announceChange(std::string_view message, bool postIOChanged) {
  // Receivers get the broadcast before the notification is posted.
  broadcastMessageToReceivers(CfRef::retain(this), message, {});
  if (postIOChanged) NotificationCenter::defaultCenter().post(kXAudioIOManagerIOChanged, CfRef::retain(this));
}

std::string XAudioIOManager::restoreFailureText(std::string_view message, std::string_view deviceName) {
  std::string text = LocalizedString({}, message, "");
  if (deviceName.empty()) return text;
  // Each %@ takes the next argument; the format comes from the table too.
  const std::string format = LocalizedString({}, "%@ The current audio device is not %@", "");
  const std::string_view args[2] = {text, deviceName};
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    // With the text "Failed" and the name "USB", the untranslated format gives "Failed The current
    // audio device is not USB". Inserted text is not scanned again, and a third %@ would be copied
    // as it stands.
    if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@' && next < 2) {
      out.append(args[next++]);
      ++i;
    } else {
      out.push_back(format[i]);
    }
  }
  return out;
}

void XAudioIOManager::flushDeferredLog() {
  // Reading and clearing in one step loses no bit: one set meanwhile is either in this batch or
  // left for the next.
  uint32_t bits = deferredLog_.exchange(0, std::memory_order_relaxed);
  if (bits) writeDeferredLog(bits);
}

void XAudioIOManager::writeDeferredLog(uint32_t) {}

OSStatus XAudioIOManager::doTimePoll(uint64_t hostTime) {
  flushDeferredLog();
  return XAudioGenerator::doTimePoll(hostTime);
}

int32_t XAudioIOManager::channelMapValue(const CfObject* element) {
  auto* n = dynamic_cast<const CfNumber*>(element);
  ThrowIf(!n, kCXErrIErr);
  const int64_t v = n->int64Value();
  // Checked before narrowing, so a number too large for 32 bits throws instead of wrapping to
  // another channel.
  ThrowIf(v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max(), kCXErrIErr);
  return static_cast<int32_t>(v);
}

int32_t XAudioIOManager::driverChannelCount(bool input) {
  Ref<XAudioDriver> driver = XAudioDriver::currentAudioDriver();
  const uint32_t n = !driver ? 0 : input ? driver->numOfInputChannels() : driver->numOfOutputChannels();
  return static_cast<int32_t>(std::min<uint32_t>(n, std::numeric_limits<int32_t>::max()));
}

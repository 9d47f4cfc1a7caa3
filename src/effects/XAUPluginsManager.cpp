/*
 * Keeps the shared manager, which sorts scanned components into one list per maker and answers
 * lookups on them. buildPluginList asks the component source for each type and hands the results
 * to addSortingByName, which keeps makers and their plug-ins in case-insensitive order and posts a
 * notification for each component. Lookups by maker go in two steps, first the maker's list, then
 * an index or name in it, and a miss gives an empty string, 0 or null. The source has to be set
 * before the scan, since without one the lists stay empty.
 */
#include "effects/XAUPluginsManager.h"

#include <mutex>

#include "core/ReportError.h"
#include "platform/audiounit/RubberBandTimePitchUnit.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Guards the two pointers below, not the lists inside a manager.
std::mutex gMutex;
Ref<XAUPluginsManager> gManager;
std::shared_ptr<XAUComponentSource> gSource;

// Strict: names that differ only in case do not sort before each other.
bool sortsBefore(const std::string& a, const std::string& b) {
  Ref<CfString> sa = CfString::fromUTF8(a);
  Ref<CfString> sb = CfString::fromUTF8(b);
  return sa->compare(*sb, kCfCompareCaseInsensitive) == CfComparisonResult::LessThan;
}

void postScanned(const std::string* lastCompared) {
  CfRef object;
  if (lastCompared) object = CfRef(CfString::fromUTF8(*lastCompared));
  NotificationCenter::defaultCenter().post(kXAUPluginsManagerScanningAUPlugin, object);
}

}  // namespace

XAUPluginsManager* XAUPluginsManager::allocDefaultAUPluginsManager() {
  std::lock_guard lock(gMutex);
  if (!gManager) gManager = makeRef<XAUPluginsManager>();
  // The pointer is borrowed; gManager holds the reference until deallocDefaultAUPluginsManager
  // moves it out.
  return gManager.get();
}

XAUPluginsManager* XAUPluginsManager::defaultAUPluginsManager() {
  std::lock_guard lock(gMutex);
  return gManager.get();
}

void XAUPluginsManager::deallocDefaultAUPluginsManager() {
  // Declared before the lock so that it is destroyed after it: if this is the last reference, the
  // manager goes once gMutex is free, and a destructor that took the mutex again would not
  // deadlock.
  Ref<XAUPluginsManager> dropped;
  std::lock_guard lock(gMutex);
  dropped = std::move(gManager);
}

void XAUPluginsManager::setComponentSource(std::shared_ptr<XAUComponentSource> source) {
  std::lock_guard lock(gMutex);
  gSource = std::move(source);
}

OSStatus XAUPluginsManager::buildPluginList() {
  // Cleared before anything can fail: a scan without a source ends with empty lists, and one
  // stopped by a CXException keeps what it had added so far.
  effects_.clear();
  synths_.clear();
  std::shared_ptr<XAUComponentSource> source;
  {
    std::lock_guard lock(gMutex);
    // The copy keeps the source alive during the scan and lets the scan run without gMutex, so a
    // receiver of its notifications can still call defaultAUPluginsManager.
    source = gSource;
  }
  if (!source) return 0;
  try {
    // Both types go into effects_, so one maker's plain and music effects share a list.
    for (uint32_t type : {kXPluginTypeEffect, kXPluginTypeMusicEffect})
      for (CAComponent& c : source->components(type)) addEffectSortingByName(makeRef<XCAComponent>(std::move(c)));
    for (CAComponent& c : source->components(kXPluginTypeInstrument))
      addSynthSortingByName(makeRef<XCAComponent>(std::move(c)));
  } catch (const CXException& e) {
    ReportError("XAUPluginsManager buildPluginList", e.status());
    return e.status();
  }
  return 0;
}

void XAUPluginsManager::addEffectSortingByName(const Ref<XCAComponent>& component) {
  addSortingByName(effects_, component);
}

void XAUPluginsManager::addSynthSortingByName(const Ref<XCAComponent>& component) {
  addSortingByName(synths_, component);
}

void XAUPluginsManager::addSortingByName(std::vector<Ref<XAUPluginsList>>& lists, const Ref<XCAComponent>& component) {
  if (!component) return;
  const std::string& man = component->manufacturerName();
  const std::string& name = component->itemName();
  std::string lastCompared;
  bool compared = false;
  // Makers are matched exactly but sorted without regard to case, so "Abc" and "ABC" get separate
  // lists.
  if (Ref<XAUPluginsList> list = searchList(man, lists)) {
    uint32_t i = 0;
    for (; i < list->numOfItems(); ++i) {
      lastCompared = list->itemName(i);
      compared = true;
      // Stops at the first name that sorts later, so equal names keep their order of arrival:
      // "Echo" added to "Delay", "echo", "Reverb" passes index 1 and goes in at 2.
      if (sortsBefore(name, lastCompared)) break;
    }
    list->insertItem(component, i);
  } else {
    size_t i = 0;
    for (; i < lists.size(); ++i) {
      lastCompared = lists[i]->manName();
      compared = true;
      if (sortsBefore(man, lastCompared)) break;
    }
    lists.insert(lists.begin() + static_cast<std::ptrdiff_t>(i), makeRef<XAUPluginsList>(component));
  }
  // The name posted is the last one the sorting loop looked at, not that of the component just
  // added. With nothing compared, as for the first maker, the object is empty.
  postScanned(compared ? &lastCompared : nullptr);
}

Ref<XAUPluginsList> XAUPluginsManager::searchList(const std::string& manufacturer,
                                                  const std::vector<Ref<XAUPluginsList>>& lists) {
  for (const Ref<XAUPluginsList>& l : lists)
    if (l->manName() == manufacturer) return l;
  return {};
}

Ref<XCAComponent> XAUPluginsManager::searchList(const std::string& pluginName, const XAUPluginsList& list) {
  // With duplicate names the first in the list answers, which after a scan is the one added
  // earliest.
  for (uint32_t i = 0; i < list.numOfItems(); ++i)
    if (list.itemName(i) == pluginName) return list.item(i);
  return {};
}

namespace {

std::string nameAt(const std::vector<Ref<XAUPluginsList>>& lists, uint32_t index) {
  return index < lists.size() ? lists[index]->manName() : std::string();
}

}  // namespace

std::string XAUPluginsManager::effectManufacturerName(uint32_t index) const { return nameAt(effects_, index); }
std::string XAUPluginsManager::synthManufacturerName(uint32_t index) const { return nameAt(synths_, index); }

uint32_t XAUPluginsManager::numOfEffectsByManufacturer(const std::string& manufacturer) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, effects_);
  return l ? l->numOfItems() : 0;
}

uint32_t XAUPluginsManager::numOfSynthsByManufacturer(const std::string& manufacturer) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, synths_);
  return l ? l->numOfItems() : 0;
}

std::string XAUPluginsManager::effectNameByManufacturer(const std::string& manufacturer, uint32_t index) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, effects_);
  return l ? l->itemName(index) : std::string();
}

std::string XAUPluginsManager::synthNameByManufacturer(const std::string& manufacturer, uint32_t index) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, synths_);
  return l ? l->itemName(index) : std::string();
}

Ref<XAUPluginsList> XAUPluginsManager::effectsListByManufacturer(const std::string& manufacturer) const {
  return searchList(manufacturer, effects_);
}

Ref<XAUPluginsList> XAUPluginsManager::synthsListByManufacturer(const std::string& manufacturer) const {
  return searchList(manufacturer, synths_);
}

Ref<XCAComponent> XAUPluginsManager::effectByManufacturer(const std::string& manufacturer, uint32_t index) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, effects_);
  return l ? l->item(index) : Ref<XCAComponent>();
}

Ref<XCAComponent> XAUPluginsManager::synthByManufacturer(const std::string& manufacturer, uint32_t index) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, synths_);
  return l ? l->item(index) : Ref<XCAComponent>();
}

Ref<XCAComponent> XAUPluginsManager::effectByNames(const std::string& manufacturer,
                                                   const std::string& pluginName) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, effects_);
  return l ? searchList(pluginName, *l) : Ref<XCAComponent>();
}

Ref<XCAComponent> XAUPluginsManager::synthByNames(const std::string& manufacturer,
                                                  const std::string& pluginName) const {
  Ref<XAUPluginsList> l = searchList(manufacturer, synths_);
  return l ? searchList(pluginName, *l) : Ref<XCAComponent>();
}

bool XAUPluginsManager::isPlugInAvailable(const std::string& manufacturer, const std::string& pluginName) const {
  return effectByNames(manufacturer, pluginName) || synthByNames(manufacturer, pluginName);
}

Ref<XCAComponent> XAUPluginsManager::findComponent(uint32_t type, uint32_t subType, uint32_t manufacturer) {
  // Tested before the manager is fetched, so these descriptions resolve even when there is none.
  // Each call makes a new component object, so two results cannot be compared by pointer.
  if (RubberBandTimePitchUnit::isOwnDescription(type, subType, manufacturer)) {
    const char* name = subType == kXTimePitchSubTypeNew ? "System: Time Stretcher" : "System: Pitch Shifter";
    return makeRef<XCAComponent>(CAComponent{type, subType, manufacturer, 0, 0, name, {}});
  }
  XAUPluginsManager* manager = defaultAUPluginsManager();
  if (!manager) return {};
  // Effects are searched before instruments, and all three codes must match.
  for (const auto* lists : {&manager->effects_, &manager->synths_})
    for (const Ref<XAUPluginsList>& list : *lists)
      for (uint32_t i = 0; i < list->numOfItems(); ++i) {
        Ref<XCAComponent> c = list->item(i);
        const CAComponent& d = c->component();
        if (d.type == type && d.subType == subType && d.manufacturer == manufacturer) return c;
      }
  return {};
}

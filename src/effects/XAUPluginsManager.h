#pragma once
// The single list of installed plug-ins: effects (plain and music effects)
// and instruments, each grouped by maker and sorted by name, with lookups by
// names and the clipboard of plug-in states. The scan asks the installed
// component source (the plug-in host's platform layer) for each kind.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/XController.h"
#include "core/XFrameworkManagerServices.h"
#include "effects/XAUPluginsList.h"
#include "platform/corefoundation/CfRef.h"

// kXAUPluginsManagerScanningAUPlugin comes with the start-up services.

// Enumerates the installed components of one type, in the platform's order.
class XAUComponentSource {
public:
  virtual ~XAUComponentSource() = default;
  virtual std::vector<CAComponent> components(uint32_t type) = 0;
};

class XAUPluginsManager : public XController {
public:
  static XAUPluginsManager* allocDefaultAUPluginsManager();
  // Null until made.
  static XAUPluginsManager* defaultAUPluginsManager();
  static void deallocDefaultAUPluginsManager();

  // Where the scan finds the installed plug-ins; none lists nothing.
  static void setComponentSource(std::shared_ptr<XAUComponentSource> source);

  OSStatus buildPluginList();

  uint32_t numOfEffectsManufacturers() const noexcept { return static_cast<uint32_t>(effects_.size()); }
  uint32_t numOfSynthsManufacturers() const noexcept { return static_cast<uint32_t>(synths_.size()); }
  // Empty beyond the list.
  std::string effectManufacturerName(uint32_t index) const;
  std::string synthManufacturerName(uint32_t index) const;
  uint32_t numOfEffectsByManufacturer(const std::string& manufacturer) const;
  uint32_t numOfSynthsByManufacturer(const std::string& manufacturer) const;
  std::string effectNameByManufacturer(const std::string& manufacturer, uint32_t index) const;
  std::string synthNameByManufacturer(const std::string& manufacturer, uint32_t index) const;

  Ref<XAUPluginsList> effectsListByManufacturer(const std::string& manufacturer) const;
  Ref<XAUPluginsList> synthsListByManufacturer(const std::string& manufacturer) const;
  Ref<XCAComponent> effectByManufacturer(const std::string& manufacturer, uint32_t index) const;
  Ref<XCAComponent> synthByManufacturer(const std::string& manufacturer, uint32_t index) const;
  Ref<XCAComponent> effectByNames(const std::string& manufacturer, const std::string& pluginName) const;
  Ref<XCAComponent> synthByNames(const std::string& manufacturer, const std::string& pluginName) const;
  // The first component of a description (type, subtype, maker code): the
  // system's own time and pitch units, which are registered by description
  // and never listed, answer without a manager; other units come from the
  // default manager's lists. Null when none matches.
  static Ref<XCAComponent> findComponent(uint32_t type, uint32_t subType, uint32_t manufacturer);
  bool isPlugInAvailable(const std::string& manufacturer, const std::string& pluginName) const;

  static Ref<XAUPluginsList> searchList(const std::string& manufacturer, const std::vector<Ref<XAUPluginsList>>& lists);
  static Ref<XCAComponent> searchList(const std::string& pluginName, const XAUPluginsList& list);

  // Plug-in state copied by a slot, pasted by another.
  const CfRef& clipboardPreset() const noexcept { return clipboardPreset_; }
  void setClipboardPreset(const CfRef& state) { clipboardPreset_ = state; }
  bool isPresetClipboardEmpty() const noexcept { return !clipboardPreset_; }

  void addEffectSortingByName(const Ref<XCAComponent>& component);
  void addSynthSortingByName(const Ref<XCAComponent>& component);

private:
  static void addSortingByName(std::vector<Ref<XAUPluginsList>>& lists, const Ref<XCAComponent>& component);

  std::vector<Ref<XAUPluginsList>> effects_;
  std::vector<Ref<XAUPluginsList>> synths_;
  CfRef clipboardPreset_;
};

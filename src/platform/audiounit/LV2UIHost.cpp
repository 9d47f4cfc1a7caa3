/*
 * Opens a plug-in's X11 editor through suil and relays values, resizes and idle calls between it
 * and the caller. Opening takes the first UI suil can embed, tries its binary, builds the feature
 * list and instantiates the UI with the Impl as its controller. Calls from the UI come back
 * through that pointer to the static functions of Impl, which hand them to the caller's callbacks.
 * Calls to the UI go through the suil instance, which lives until the destructor.
 */
#include "platform/audiounit/LV2UIHost.h"

#include <dlfcn.h>
#include <lilv/lilv.h>
#include <lv2/data-access/data-access.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>
#include <suil/suil.h>

#include <vector>

#include "platform/audiounit/LV2Instance.h"

// The feature list and the features' data point into this object, and the UI may keep those
// pointers as long as it lives. It therefore stays at one heap address and must not be copied or
// moved once open has filled it.
struct LV2UIHost::Impl {
  Callbacks callbacks;
  SuilHost* host = nullptr;
  SuilInstance* instance = nullptr;
  const LV2UI_Idle_Interface* idle = nullptr;
  LV2UI_Resize resize{};
  LV2_Extension_Data_Feature dataAccess{};
  LV2_Feature parentFeature{}, resizeFeature{}, idleFeature{}, instanceFeature{}, dataFeature{};
  std::vector<const LV2_Feature*> features;

  static void write(SuilController controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    auto* self = static_cast<Impl*>(controller);
    // Protocol 0 is LV2's plain float for a control port; anything else, such as atom events, is
    // dropped.
    if (protocol != 0 || size != sizeof(float) || !buffer || !self->callbacks.write) return;
    self->callbacks.write(port, *static_cast<const float*>(buffer));
  }
  static int uiResize(LV2UI_Feature_Handle handle, int width, int height) {
    auto* self = static_cast<Impl*>(handle);
    if (width <= 0 || height <= 0) return 1;
    if (self->callbacks.resize) self->callbacks.resize(width, height);
    return 0;
  }
};

namespace {

std::string localPath(const LilvNode* uri) {
  if (!uri) return {};
  char* path = lilv_file_uri_parse(lilv_node_as_uri(uri), nullptr);
  std::string out = path ? path : "";
  lilv_free(path);
  return out;
}

}  // namespace

std::unique_ptr<LV2UIHost> LV2UIHost::open(LV2Instance& instance, uintptr_t parentWindow, Callbacks callbacks,
                                           Failure* why, std::string* detail) {
  // Lets the code below set a reason without testing whether the caller asked for one.
  Failure dummy = Failure::None;
  Failure& fail = why ? *why : dummy;
  fail = Failure::None;
  auto* world = static_cast<LilvWorld*>(LV2Instance::sharedWorld());
  const auto* plugin = static_cast<const LilvPlugin*>(instance.lilvPlugin());
  if (!world || !plugin) {
    fail = Failure::NoInstance;
    return nullptr;
  }
  LilvUIs* uis = lilv_plugin_get_uis(plugin);
  if (!uis || lilv_uis_size(uis) == 0) {
    if (uis) lilv_uis_free(uis);
    fail = Failure::NoUI;
    return nullptr;
  }
  LilvNode* hostType = lilv_new_uri(world, kX11UIType);
  const LilvUI* chosen = nullptr;
  const LilvNode* chosenType = nullptr;
  LILV_FOREACH(uis, it, uis) {
    const LilvUI* ui = lilv_uis_get(uis, it);
    const LilvNode* type = nullptr;
    if (lilv_ui_is_supported(ui, suil_ui_supported, hostType, &type) && type) {
      chosen = ui;
      chosenType = type;
      break;
    }
  }
  std::unique_ptr<LV2UIHost> self;
  if (!chosen) {
    fail = Failure::CannotEmbed;
    if (detail) *detail = "no UI of a type that embeds in an X11 window";
  } else {
    const std::string binary = localPath(lilv_ui_get_binary_uri(chosen));
    const std::string bundle = localPath(lilv_ui_get_bundle_uri(chosen));
    // A trial load, so that a binary that cannot load is told apart from a UI that fails to
    // instantiate. RTLD_NOW resolves its functions at once, so a missing symbol shows up here and
    // dlerror can name it.
    void* lib = binary.empty() ? nullptr : dlopen(binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      fail = Failure::LibraryNotLoadable;
      if (detail) *detail = binary + ": " + (binary.empty() ? "no binary" : dlerror());
    } else {
      dlclose(lib);
      self.reset(new LV2UIHost());
      self->impl_ = std::make_unique<Impl>();
      Impl& d = *self->impl_;
      d.callbacks = std::move(callbacks);
      d.host = suil_host_new(&Impl::write, nullptr, nullptr, nullptr);
      // The feature's data is the window ID itself, not a pointer to it.
      d.parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(parentWindow)};
      d.resize = {&d, &Impl::uiResize};
      d.resizeFeature = {LV2_UI__resize, &d.resize};
      d.idleFeature = {LV2_UI__idleInterface, nullptr};
      // This handle and the extension_data below belong to the running plug-in, so the instance
      // must outlive a UI that uses them.
      d.instanceFeature = {LV2_INSTANCE_ACCESS_URI, instance.lv2Handle()};
      const auto* descriptor = static_cast<const LV2_Descriptor*>(instance.lv2Descriptor());
      d.dataAccess.data_access = descriptor ? descriptor->extension_data : nullptr;
      d.dataFeature = {LV2_DATA_ACCESS_URI, &d.dataAccess};
      for (const void* const* f = LV2Instance::hostFeatures(); *f; ++f)
        d.features.push_back(static_cast<const LV2_Feature*>(*f));
      d.features.push_back(&d.parentFeature);
      d.features.push_back(&d.resizeFeature);
      d.features.push_back(&d.idleFeature);
      // Left out when there is nothing to offer, so the UI sees the feature as absent rather than
      // holding a null.
      if (d.instanceFeature.data) d.features.push_back(&d.instanceFeature);
      if (d.dataAccess.data_access) d.features.push_back(&d.dataFeature);
      // LV2 feature arrays end with a null pointer.
      d.features.push_back(nullptr);
      self->uiURI_ = lilv_node_as_uri(lilv_ui_get_uri(chosen));
      d.instance =
          suil_instance_new(d.host, &d, kX11UIType, lilv_node_as_uri(lilv_plugin_get_uri(plugin)), self->uiURI_.c_str(),
                            lilv_node_as_uri(chosenType), bundle.c_str(), binary.c_str(), d.features.data());
      if (!d.instance) {
        fail = Failure::NoInstance;
        if (detail) *detail = "the UI " + self->uiURI_ + " did not instantiate";
        // The destructor frees the suil host and skips the null instance; the caller gets null.
        self.reset();
      } else {
        d.idle =
            static_cast<const LV2UI_Idle_Interface*>(suil_instance_extension_data(d.instance, LV2_UI__idleInterface));
      }
    }
  }
  // The chosen UI and its type belong to this collection, so it is freed only after the
  // instantiation; uiURI_ is a copy for the same reason.
  lilv_node_free(hostType);
  lilv_uis_free(uis);
  return self;
}

LV2UIHost::~LV2UIHost() {
  if (!impl_) return;
  // The instance goes first, since it was made from the host.
  if (impl_->instance) suil_instance_free(impl_->instance);
  if (impl_->host) suil_host_free(impl_->host);
}

void LV2UIHost::portEvent(uint32_t portIndex, float value) {
  if (impl_ && impl_->instance) suil_instance_port_event(impl_->instance, portIndex, sizeof(float), 0, &value);
}

bool LV2UIHost::idle() {
  // With nothing to call the answer is true, so a UI without an idle interface is not taken for
  // one that asks to close.
  if (!impl_ || !impl_->instance || !impl_->idle || !impl_->idle->idle) return true;
  return impl_->idle->idle(suil_instance_get_handle(impl_->instance)) == 0;
}

bool LV2UIHost::hasIdleInterface() const noexcept { return impl_ && impl_->idle; }

uintptr_t LV2UIHost::widget() const noexcept {
  // For an X11 UI the widget pointer carries the window ID, so it is cast and not dereferenced.
  return impl_ && impl_->instance ? reinterpret_cast<uintptr_t>(suil_instance_get_widget(impl_->instance)) : 0;
}

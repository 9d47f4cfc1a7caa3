/*
 * Walks the plug-ins lilv finds and sorts each into a kind by its audio ports, its MIDI input and
 * its declared class. Plug-ins that require a feature outside a fixed list, or that have no audio
 * output, are left out. The results are plain strings copied out of lilv's world, so the callback
 * can receive them while the world still exists and keep them after it is freed. The overload that
 * returns a list is a thin wrapper over the callback one.
 */
#include "platform/audiounit/LV2PluginScanner.h"

#include <lilv/lilv.h>

#include <memory>
#include <string_view>

namespace {

constexpr const char kInstrumentClass[] = "http://lv2plug.in/ns/lv2core#InstrumentPlugin";
constexpr const char kAudioPort[] = "http://lv2plug.in/ns/lv2core#AudioPort";
constexpr const char kInputPort[] = "http://lv2plug.in/ns/lv2core#InputPort";
constexpr const char kOutputPort[] = "http://lv2plug.in/ns/lv2core#OutputPort";
constexpr const char kAtomPort[] = "http://lv2plug.in/ns/ext/atom#AtomPort";
constexpr const char kEventPort[] = "http://lv2plug.in/ns/ext/event#EventPort";
constexpr const char kSupports[] = "http://lv2plug.in/ns/ext/atom#supports";
constexpr const char kMidiEvent[] = "http://lv2plug.in/ns/ext/midi#MidiEvent";

// Lets unique_ptr release nodes through lilv, which allocated them.
struct NodeFree {
  void operator()(LilvNode* n) const { lilv_node_free(n); }
};
using Node = std::unique_ptr<LilvNode, NodeFree>;

std::string text(const LilvNode* n) {
  const char* s = n ? lilv_node_as_string(n) : nullptr;
  return s ? s : "";
}

// The nodes are made in the given world, so a Vocabulary must be destroyed before that world is
// freed.
struct Vocabulary {
  Node audio, input, output, atom, event, supports, midi, instrument;
  explicit Vocabulary(LilvWorld* w)
      : audio(lilv_new_uri(w, kAudioPort)),
        input(lilv_new_uri(w, kInputPort)),
        output(lilv_new_uri(w, kOutputPort)),
        atom(lilv_new_uri(w, kAtomPort)),
        event(lilv_new_uri(w, kEventPort)),
        supports(lilv_new_uri(w, kSupports)),
        midi(lilv_new_uri(w, kMidiEvent)),
        instrument(lilv_new_uri(w, kInstrumentClass)) {}
};

// The features LV2Instance gives every plug-in it opens.
bool offered(const char* feature) {
  // Has to match what the host really passes at instantiation: an entry missing here hides
  // plug-ins that would open, and an extra one lists plug-ins that will not.
  static const char* const kOffered[] = {"http://lv2plug.in/ns/ext/urid#map", "http://lv2plug.in/ns/ext/urid#unmap",
                                         "http://lv2plug.in/ns/ext/buf-size#boundedBlockLength"};
  for (const char* f : kOffered)
    if (std::string_view(f) == feature) return true;
  return false;
}

// One unknown required feature is enough to refuse the plug-in; optional features are not looked
// at. The collection belongs to the caller, hence the single exit after freeing it.
bool needsOnlyOffered(const LilvPlugin* p) {
  LilvNodes* required = lilv_plugin_get_required_features(p);
  bool ok = true;
  LILV_FOREACH(nodes, it, required) {
    if (!offered(lilv_node_as_uri(lilv_nodes_get(required, it)))) ok = false;
  }
  lilv_nodes_free(required);
  return ok;
}

bool takesMidi(const LilvPlugin* p, const Vocabulary& v) {
  uint32_t n = lilv_plugin_get_num_ports(p);
  for (uint32_t i = 0; i < n; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(p, i);
    if (!lilv_port_is_a(p, port, v.input.get())) continue;
    // MIDI may arrive through an atom port or the older event port; an input of another type is
    // passed over.
    if (!lilv_port_is_a(p, port, v.atom.get()) && !lilv_port_is_a(p, port, v.event.get())) continue;
    if (lilv_port_supports_event(p, port, v.midi.get())) return true;
  }
  return false;
}

}  // namespace

void LV2PluginScanner::installedPlugins(const std::function<void(std::vector<LV2PluginInfo>)>& deliver) {
  std::vector<LV2PluginInfo> found;
  LilvWorld* world = lilv_world_new();
  if (!world) {
    deliver(std::move(found));
    return;
  }
  lilv_world_load_all(world);
  {
    Vocabulary v(world);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, it, plugins) {
      const LilvPlugin* p = lilv_plugins_get(plugins, it);
      // Counts the ports that belong to both classes at once; the null ends the argument list.
      uint32_t audioIn = lilv_plugin_get_num_ports_of_class(p, v.audio.get(), v.input.get(), nullptr);
      uint32_t audioOut = lilv_plugin_get_num_ports_of_class(p, v.audio.get(), v.output.get(), nullptr);
      const LilvPluginClass* cls = lilv_plugin_get_class(p);
      bool instrument = cls && lilv_node_equals(lilv_plugin_class_get_uri(cls), v.instrument.get());
      LV2PluginInfo info;
      if (!needsOnlyOffered(p)) continue;
      // The order of the tests matters. A declared instrument with 2 inputs and 2 outputs stays an
      // Instrument, while an undeclared plug-in with the same ports and MIDI becomes a
      // MusicEffect. With 0 inputs, MIDI and 2 outputs it counts as an Instrument even without the
      // class.
      if ((instrument || (audioIn == 0 && takesMidi(p, v))) && audioOut > 0) {
        info.kind = LV2PluginKind::Instrument;
      } else if (audioIn > 0 && audioOut > 0) {
        info.kind = takesMidi(p, v) ? LV2PluginKind::MusicEffect : LV2PluginKind::Effect;
      } else {
        continue;
      }
      info.uri = text(lilv_plugin_get_uri(p));
      // Name and author come back as new nodes that the caller must free, unlike the URI node,
      // which the plug-in keeps.
      Node name(lilv_plugin_get_name(p));
      Node author(lilv_plugin_get_author_name(p));
      info.name = name ? text(name.get()) : info.uri;
      info.author = text(author.get());
      found.push_back(std::move(info));
    }
  }
  deliver(std::move(found));
  lilv_world_free(world);
}

std::vector<LV2PluginInfo> LV2PluginScanner::installedPlugins() {
  std::vector<LV2PluginInfo> list;
  // Capturing list by reference is sound because the callback runs before this call returns.
  installedPlugins([&list](std::vector<LV2PluginInfo> found) { list = std::move(found); });
  return list;
}

/*
 * Hosts one LV2 plugin through lilv: finds and instantiates it, connects its ports to memory owned
 * by the instance, runs it block by block and moves its state in and out. All instances share one
 * HostWorld with the lilv world, the URID table and the feature list. open() does the mapping,
 * allocation and port connection ahead of time, so run() only fills the connected buffers, calls
 * the plugin and cleans its output. Control values live in one array indexed by port, which the
 * plugin reads directly and which presets and saved state reach through the callbacks of
 * LV2InstanceAccess. MIDI arrives through a ring of slots that queueMidi() fills and run() empties
 * into the plugin's atom port.
 */
#include "platform/audiounit/LV2Instance.h"

#include "platform/audiounit/LV2StateCheck.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

constexpr int32_t kStatusParam = -50;
constexpr int32_t kStatusAssert = 0x61737274;    // 'asrt'
constexpr int32_t kStatusInternal = 0x69457272;  // 'iErr'
// Size of each atom port's buffer, header included. It bounds how much position and MIDI data fits
// into one block.
constexpr uint32_t kAtomBufferBytes = 16384;

// The host's one lilv world, its URID table and the vocabulary it asks by.
struct HostWorld {
  // Held by open, applyPreset, saveState and restoreState for as long as they work with the lilv
  // world.
  std::mutex guard;
  LilvWorld* world = nullptr;
  // A lock of its own, because plugins and lilv call mapURI while guard is held, for example
  // during instantiation. Sharing one non-recursive mutex would deadlock there.
  std::mutex uridGuard;
  std::unordered_map<std::string, LV2_URID> ids;
  // Indexed by URID. The blank first entry keeps 0 free, which LV2 reserves for "no URID".
  std::vector<std::string> names{""};
  // The map, the features and the array below hold pointers into this object, so it must stay
  // where it was built; shared() keeps it in a static.
  LV2_URID_Map map{this, &HostWorld::mapURI};
  LV2_URID_Unmap unmap{this, &HostWorld::unmapURI};
  LV2_Feature mapFeature{LV2_URID__map, &map};
  LV2_Feature unmapFeature{LV2_URID__unmap, &unmap};
  LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
  // Ends with a null pointer, as LV2 requires and as offers() expects. A feature added here needs
  // a larger array, and is then accepted as a plugin's requirement too.
  const LV2_Feature* features[4] = {&mapFeature, &unmapFeature, &boundedFeature, nullptr};
  LilvNode *audio, *control, *atom, *input, *output, *midiEvent, *timePosition, *latency, *preset, *label,
      *reportsLatency;
  LilvNode *toggled, *integer, *enumeration, *logarithmic;

  HostWorld() {
    world = lilv_world_new();
    // Reads the descriptions of the installed bundles, which makes the first use of shared() far
    // slower than later ones.
    lilv_world_load_all(world);
    audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    control = lilv_new_uri(world, LV2_CORE__ControlPort);
    atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    input = lilv_new_uri(world, LV2_CORE__InputPort);
    output = lilv_new_uri(world, LV2_CORE__OutputPort);
    midiEvent = lilv_new_uri(world, "http://lv2plug.in/ns/ext/midi#MidiEvent");
    timePosition = lilv_new_uri(world, LV2_TIME__Position);
    latency = lilv_new_uri(world, LV2_CORE__latency);
    reportsLatency = lilv_new_uri(world, LV2_CORE__reportsLatency);
    preset = lilv_new_uri(world, LV2_PRESETS__Preset);
    label = lilv_new_uri(world, "http://www.w3.org/2000/01/rdf-schema#label");
    toggled = lilv_new_uri(world, LV2_CORE__toggled);
    integer = lilv_new_uri(world, LV2_CORE__integer);
    enumeration = lilv_new_uri(world, LV2_CORE__enumeration);
    logarithmic = lilv_new_uri(world, "http://lv2plug.in/ns/ext/port-props#logarithmic");
  }
  static HostWorld& shared() {
    static HostWorld w;
    return w;
  }
  static LV2_URID mapURI(LV2_URID_Map_Handle h, const char* uri) {
    auto* w = static_cast<HostWorld*>(h);
    std::lock_guard<std::mutex> g(w->uridGuard);
    // The same URI must give the same number for the life of the process, since plugins store the
    // numbers. The first URI mapped gets 1, the next new one 2.
    auto it = w->ids.find(uri);
    if (it != w->ids.end()) return it->second;
    const auto id = static_cast<LV2_URID>(w->names.size());
    w->names.emplace_back(uri);
    w->ids.emplace(uri, id);
    return id;
  }
  static const char* unmapURI(LV2_URID_Unmap_Handle h, LV2_URID id) {
    auto* w = static_cast<HostWorld*>(h);
    std::lock_guard<std::mutex> g(w->uridGuard);
    // 0 and numbers that were not handed out give null.
    return id > 0 && id < w->names.size() ? w->names[id].c_str() : nullptr;
  }
  // Compares by text, since a plugin's required features arrive as URIs.
  bool offers(const char* feature) const {
    for (const LV2_Feature* const* f = features; *f; ++f)
      if (std::strcmp((*f)->URI, feature) == 0) return true;
    return false;
  }
};

}  // namespace

struct LV2Instance::Impl {
  const LilvPlugin* plugin = nullptr;
  // Null until instantiation succeeded; the destructor and the accessors at the end test for it.
  LilvInstance* instance = nullptr;
  bool active = false;
  // One atom buffer per atom port; inputs hold the sequence of the next block.
  std::vector<std::vector<uint64_t>> atomBuf;
  // Maps a port index to its place in atomBuf.
  std::vector<int32_t> atomOfPort;  // -1 for other ports
  // Runs parallel to atomBuf, one entry per atom port and not per port.
  std::vector<bool> atomIsInput;
  // These numbers are mapped once in open(), which spares run() the table's lock and possible
  // allocation.
  LV2_URID sequenceType = 0, chunkType = 0, midiType = 0;
  // time:Position and its properties.
  LV2_Atom_Forge forge;
  LV2_URID position = 0, frame = 0, speed = 0, bar = 0, barBeat = 0, beat = 0, beatUnit = 0, beatsPerBar = 0,
           beatsPerMinute = 0;
};

// The callbacks lilv uses to read and write port values by symbol; the user pointer is the
// LV2Instance.
struct LV2InstanceAccess {
  static const void* portValue(const char* symbol, void* user, uint32_t* size, uint32_t* type) {
    auto* self = static_cast<LV2Instance*>(user);
    const int32_t c = self->controlIndex(symbol);
    if (c < 0) {
      *size = 0;
      return nullptr;
    }
    *size = sizeof(float);
    *type = HostWorld::mapURI(&HostWorld::shared(), LV2_ATOM__Float);
    // Points straight at the live value and not at a copy.
    return &self->portValues_[self->controls_[static_cast<size_t>(c)].portIndex];
  }
  // Accepts a value as float, double or 32-bit integer, and only when the size matches the type.
  // Other types and unknown symbols leave the control as it was.
  static void setPortValue(const char* symbol, void* user, const void* value, uint32_t size, uint32_t type) {
    auto* self = static_cast<LV2Instance*>(user);
    const int32_t c = self->controlIndex(symbol);
    if (c < 0 || !value) return;
    HostWorld& w = HostWorld::shared();
    float v = 0.0f;
    if (type == HostWorld::mapURI(&w, LV2_ATOM__Float) && size == sizeof(float))
      v = *static_cast<const float*>(value);
    else if (type == HostWorld::mapURI(&w, LV2_ATOM__Double) && size == sizeof(double))
      v = static_cast<float>(*static_cast<const double*>(value));
    else if (type == HostWorld::mapURI(&w, LV2_ATOM__Int) && size == sizeof(int32_t))
      v = static_cast<float>(*static_cast<const int32_t*>(value));
    else
      return;
    // Goes through the clamping setter, so a preset or saved state cannot push a control outside
    // its declared range.
    self->setControlValue(static_cast<uint32_t>(c), v);
  }
};

// Answers null with a status on failure: kStatusParam for a URI lilv does not know,
// kStatusInternal for a required feature the host does not offer, kStatusAssert when the plugin
// fails to instantiate.
std::unique_ptr<LV2Instance> LV2Instance::open(const std::string& uri, double sampleRate, int32_t* status) {
  int32_t dummy = 0;
  int32_t& st = status ? *status : dummy;
  st = 0;
  HostWorld& w = HostWorld::shared();
  std::lock_guard<std::mutex> g(w.guard);
  LilvNode* node = lilv_new_uri(w.world, uri.c_str());
  const LilvPlugin* plugin = node ? lilv_plugins_get_by_uri(lilv_world_get_all_plugins(w.world), node) : nullptr;
  lilv_node_free(node);
  if (!plugin) {
    st = kStatusParam;
    return nullptr;
  }
  // Checked before instantiation, because a plugin may rely on its required features without
  // testing for them.
  LilvNodes* required = lilv_plugin_get_required_features(plugin);
  bool missing = false;
  LILV_FOREACH(nodes, it, required) {
    if (!w.offers(lilv_node_as_uri(lilv_nodes_get(required, it)))) missing = true;
  }
  lilv_nodes_free(required);
  if (missing) {
    st = kStatusInternal;
    return nullptr;
  }
  std::unique_ptr<LV2Instance> self(new LV2Instance());
  self->impl_ = std::make_unique<Impl>();
  Impl& d = *self->impl_;
  d.plugin = plugin;
  self->uri_ = uri;
  self->rate_ = sampleRate;
  d.sequenceType = HostWorld::mapURI(&w, LV2_ATOM__Sequence);
  d.chunkType = HostWorld::mapURI(&w, LV2_ATOM__Chunk);
  d.midiType = HostWorld::mapURI(&w, "http://lv2plug.in/ns/ext/midi#MidiEvent");
  lv2_atom_forge_init(&d.forge, &w.map);
  d.position = HostWorld::mapURI(&w, LV2_TIME__Position);
  d.frame = HostWorld::mapURI(&w, LV2_TIME__frame);
  d.speed = HostWorld::mapURI(&w, LV2_TIME__speed);
  d.bar = HostWorld::mapURI(&w, LV2_TIME__bar);
  d.barBeat = HostWorld::mapURI(&w, LV2_TIME__barBeat);
  d.beat = HostWorld::mapURI(&w, LV2_TIME__beat);
  d.beatUnit = HostWorld::mapURI(&w, LV2_TIME__beatUnit);
  d.beatsPerBar = HostWorld::mapURI(&w, LV2_TIME__beatsPerBar);
  d.beatsPerMinute = HostWorld::mapURI(&w, LV2_TIME__beatsPerMinute);
  d.instance = lilv_plugin_instantiate(plugin, sampleRate, w.features);
  if (!d.instance) {
    // The half-built instance is destroyed on return; its destructor sees the null pointer and
    // does nothing.
    st = kStatusAssert;
    return nullptr;
  }
  const uint32_t n = lilv_plugin_get_num_ports(plugin);
  std::vector<float> mins(n), maxs(n), defs(n);
  // lilv reports a missing bound or default as NaN, hence the isfinite tests below.
  lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defs.data());
  // Sized once, before any port is connected: the plugin keeps the addresses of the elements, so
  // growing this vector later would leave it with dangling pointers.
  self->portValues_.assign(n, 0.0f);
  d.atomOfPort.assign(n, -1);
  for (uint32_t i = 0; i < n; ++i) {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
    const bool in = lilv_port_is_a(plugin, port, w.input);
    if (lilv_port_is_a(plugin, port, w.audio)) {
      (in ? self->audioIn_ : self->audioOut_).push_back(i);
    } else if (lilv_port_is_a(plugin, port, w.control)) {
      float def = std::isfinite(defs[i]) ? defs[i] : 0.0f;
      self->portValues_[i] = def;
      // Output controls are connected as well. The plugin writes them during run(), and latency()
      // reads its value from there.
      lilv_instance_connect_port(d.instance, i, &self->portValues_[i]);
      if (in) {
        LV2ControlInfo info;
        info.portIndex = i;
        info.symbol = lilv_node_as_string(lilv_port_get_symbol(plugin, port));
        LilvNode* name = lilv_port_get_name(plugin, port);
        info.name = name ? lilv_node_as_string(name) : info.symbol;
        lilv_node_free(name);
        info.hasMinimum = std::isfinite(mins[i]);
        // A maximum below the minimum is dropped: with 0 and -1 the control keeps its lower bound
        // and has no upper one, so admit() does not clamp against a reversed range.
        info.hasMaximum = std::isfinite(maxs[i]) && (!info.hasMinimum || maxs[i] >= mins[i]);
        info.minimum = info.hasMinimum ? mins[i] : 0.0f;
        info.maximum = info.hasMaximum ? maxs[i] : 1.0f;
        info.defaultValue = def;
        info.toggled = lilv_port_has_property(plugin, port, w.toggled);
        info.integer = lilv_port_has_property(plugin, port, w.integer);
        info.enumeration = lilv_port_has_property(plugin, port, w.enumeration);
        info.logarithmic = lilv_port_has_property(plugin, port, w.logarithmic);
        if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, port)) {
          LILV_FOREACH(scale_points, it, points) {
            const LilvScalePoint* p = lilv_scale_points_get(points, it);
            const LilvNode* value = lilv_scale_point_get_value(p);
            const LilvNode* label = lilv_scale_point_get_label(p);
            // Points without a numeric value cannot be matched to a control and are skipped; a
            // missing label becomes an empty one.
            if (!value || !(lilv_node_is_float(value) || lilv_node_is_int(value))) continue;
            info.scalePoints.push_back({lilv_node_as_float(value), label ? lilv_node_as_string(label) : ""});
          }
          lilv_scale_points_free(points);
          std::sort(info.scalePoints.begin(), info.scalePoints.end(),
                    [](const auto& a, const auto& b) { return a.value < b.value; });
        }
        self->controls_.push_back(std::move(info));
      } else if (lilv_port_has_property(plugin, port, w.reportsLatency) ||
                 lilv_port_has_property(plugin, port, w.latency)) {
        // A port index, unlike the control indices used elsewhere. If several outputs qualify, the
        // last one counts.
        self->latencyPort_ = static_cast<int32_t>(i);
      }
    } else if (lilv_port_is_a(plugin, port, w.atom)) {
      d.atomOfPort[i] = static_cast<int32_t>(d.atomBuf.size());
      // Stored as 64-bit words because atoms need 8-byte alignment. Growing the outer vector moves
      // the inner ones without moving their data, so addresses connected earlier stay valid.
      d.atomBuf.emplace_back(kAtomBufferBytes / sizeof(uint64_t), 0);
      d.atomIsInput.push_back(in);
      // The first input that takes MIDI is used, and likewise for the time position below. One
      // port may serve as both, which run() allows for.
      if (in && self->midiIn_ < 0 && lilv_port_supports_event(plugin, port, w.midiEvent))
        self->midiIn_ = static_cast<int32_t>(i);
      if (in && self->timeIn_ < 0 && lilv_port_supports_event(plugin, port, w.timePosition))
        self->timeIn_ = static_cast<int32_t>(i);
      lilv_instance_connect_port(d.instance, i, d.atomBuf.back().data());
    } else {
      // A port of a kind the host does not feed: connected to scratch memory.
      lilv_instance_connect_port(d.instance, i, nullptr);
    }
  }
  // Allocated at full block size and connected once; run() then needs no reconnecting, whatever
  // the block length.
  self->inBuf_.assign(self->audioIn_.size(), std::vector<float>(kMaxBlockFrames, 0.0f));
  self->outBuf_.assign(self->audioOut_.size(), std::vector<float>(kMaxBlockFrames, 0.0f));
  for (size_t c = 0; c < self->audioIn_.size(); ++c)
    lilv_instance_connect_port(d.instance, self->audioIn_[c], self->inBuf_[c].data());
  for (size_t c = 0; c < self->audioOut_.size(); ++c)
    lilv_instance_connect_port(d.instance, self->audioOut_[c], self->outBuf_[c].data());
  self->midi_.resize(kMidiQueueCapacity);

  LilvNodes* related = lilv_plugin_get_related(plugin, w.preset);
  LILV_FOREACH(nodes, it, related) {
    const LilvNode* p = lilv_nodes_get(related, it);
    // A preset's own data has to be loaded before its label can be found, and applyPreset()
    // depends on it too.
    lilv_world_load_resource(w.world, p);
    LilvNode* label = lilv_world_get(w.world, p, w.label, nullptr);
    self->presets_.push_back({lilv_node_as_uri(p), label ? lilv_node_as_string(label) : lilv_node_as_uri(p)});
    lilv_node_free(label);
  }
  lilv_nodes_free(related);
  // Callers address presets by their index in this sorted order. Presets with equal labels keep
  // the order lilv gave them.
  std::stable_sort(self->presets_.begin(), self->presets_.end(),
                   [](const LV2PresetInfo& a, const LV2PresetInfo& b) { return a.label < b.label; });

  lilv_instance_activate(d.instance);
  d.active = true;
  return self;
}

LV2Instance::~LV2Instance() {
  if (!impl_ || !impl_->instance) return;
  // LV2 wants an active instance deactivated before it is freed.
  if (impl_->active) lilv_instance_deactivate(impl_->instance);
  lilv_instance_free(impl_->instance);
}

void LV2Instance::run(uint32_t frames) noexcept {
  Impl& d = *impl_;
  // The connected buffers hold kMaxBlockFrames frames. A longer block is not run at all, and the
  // output buffers keep their previous contents.
  if (frames > kMaxBlockFrames) return;
  // The headers are set again for each block, since the last run left old events in the inputs and
  // the plugin's own header in the outputs.
  for (size_t a = 0; a < d.atomBuf.size(); ++a) {
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(d.atomBuf[a].data());
    if (d.atomIsInput[a]) {
      // An empty sequence still counts its 8-byte body header, so the size starts at 8 and not at
      // 0.
      seq->atom.size = sizeof(LV2_Atom_Sequence_Body);
      seq->atom.type = d.sequenceType;
      seq->body.unit = 0;
      seq->body.pad = 0;
    } else {
      // An output port tells the plugin its room this way: 16384 bytes less the 8-byte atom header
      // leaves 16376.
      seq->atom.size = kAtomBufferBytes - sizeof(LV2_Atom);
      seq->atom.type = d.chunkType;
    }
  }
  // Must come before the MIDI step: the forge rewrites the buffer from its start, and on a shared
  // port it would erase events already added. Nothing here clears hasPosition_, so the last
  // position is sent again with each block.
  if (timeIn_ >= 0 && hasPosition_) {
    auto* buf = reinterpret_cast<uint8_t*>(d.atomBuf[static_cast<size_t>(d.atomOfPort[timeIn_])].data());
    LV2_Atom_Forge& f = d.forge;
    const LV2Position& p = position_;
    const double perBar = p.beatsPerBar > 0 ? double(p.beatsPerBar) : 4.0;
    // Bars count from 0. Beat 9.5 with 4 beats per bar gives bar 2 and beat 1.5 within it.
    // Rounding down also suits a pre-roll: beat -1 gives bar -1 and beat 3.
    const double bar = std::floor(p.beat / perBar);
    lv2_atom_forge_set_buffer(&f, buf, kAtomBufferBytes);
    LV2_Atom_Forge_Frame sequence, object;
    lv2_atom_forge_sequence_head(&f, &sequence, 0);
    // A sequence event starts with its time stamp, so this has to precede the object.
    lv2_atom_forge_frame_time(&f, 0);
    lv2_atom_forge_object(&f, &object, 0, d.position);
    lv2_atom_forge_key(&f, d.frame);
    lv2_atom_forge_long(&f, p.frame);
    lv2_atom_forge_key(&f, d.speed);
    lv2_atom_forge_float(&f, p.playing ? 1.0f : 0.0f);
    lv2_atom_forge_key(&f, d.bar);
    lv2_atom_forge_long(&f, static_cast<int64_t>(bar));
    lv2_atom_forge_key(&f, d.barBeat);
    lv2_atom_forge_float(&f, static_cast<float>(p.beat - bar * perBar));
    lv2_atom_forge_key(&f, d.beat);
    lv2_atom_forge_double(&f, p.beat);
    lv2_atom_forge_key(&f, d.beatUnit);
    lv2_atom_forge_int(&f, p.beatUnit);
    lv2_atom_forge_key(&f, d.beatsPerBar);
    lv2_atom_forge_float(&f, p.beatsPerBar);
    lv2_atom_forge_key(&f, d.beatsPerMinute);
    lv2_atom_forge_float(&f, static_cast<float>(p.beatsPerMinute));
    // The frames close in the reverse order of opening, the object inside the sequence first.
    lv2_atom_forge_pop(&f, &object);
    lv2_atom_forge_pop(&f, &sequence);
  }
  if (midiIn_ >= 0) {
    // Everything queued so far goes at frame 0 of this block.
    auto* seq = reinterpret_cast<LV2_Atom_Sequence*>(d.atomBuf[static_cast<size_t>(d.atomOfPort[midiIn_])].data());
    uint32_t r = midiRead_.load(std::memory_order_relaxed);
    // Pairs with the release store in queueMidi(), so the slots up to this index are completely
    // written. Messages queued after this load wait for the next block.
    const uint32_t end = midiWrite_.load(std::memory_order_acquire);
    while (r != end) {
      const MidiSlot& m = midi_[r % kMidiQueueCapacity];
      // An event takes its 16-byte header plus the message rounded up to 8 bytes: a 3-byte note
      // needs 16 + 8 = 24.
      const uint32_t need = static_cast<uint32_t>(sizeof(LV2_Atom_Event)) + lv2_atom_pad_size(m.size);
      // When the buffer is full, the remaining messages stay in the queue for the next block
      // instead of being lost.
      if (sizeof(LV2_Atom) + seq->atom.size + need > kAtomBufferBytes) break;
      // The atom's size counts from the body on, so body plus size is the end of the last event,
      // including a position event forged above.
      auto* ev = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<uint8_t*>(&seq->body) + seq->atom.size);
      ev->time.frames = 0;
      ev->body.type = d.midiType;
      ev->body.size = m.size;
      std::memcpy(ev + 1, m.bytes, m.size);
      // Adds the padded length, which keeps the next event on an 8-byte boundary.
      seq->atom.size += need;
      ++r;
    }
    // Gives the slots back to queueMidi(); the release makes sure they were copied out first.
    midiRead_.store(r, std::memory_order_release);
  }
  lilv_instance_run(d.instance, frames);
  // NaN and infinity become silence, so that one bad sample does not spread through mixing or
  // feedback further on.
  for (auto& out : outBuf_)
    for (uint32_t i = 0; i < frames; ++i)
      if (!std::isfinite(out[i])) out[i] = 0.0f;
}

// LV2 defines activation as the point where a plugin clears its history, such as delay lines and
// tails. Port connections and control values are untouched.
void LV2Instance::reset() {
  if (impl_->active) lilv_instance_deactivate(impl_->instance);
  lilv_instance_activate(impl_->instance);
  impl_->active = true;
}

float LV2Instance::controlValue(uint32_t control) const noexcept {
  return control < controls_.size() ? portValues_[controls_[control].portIndex] : 0.0f;
}

// Stores directly into the memory the plugin reads; an unknown index is ignored.
void LV2Instance::setControlValue(uint32_t control, float value) noexcept {
  if (control < controls_.size()) portValues_[controls_[control].portIndex] = controls_[control].admit(value);
}

// A NaN or infinite value falls back to the default; others are clamped to the bounds that exist.
// With a range of 0 to 1, 1.5 becomes 1. Values are not rounded for integer or toggled controls.
float LV2ControlInfo::admit(float value) const noexcept {
  if (!std::isfinite(value)) return defaultValue;
  if (hasMinimum && value < minimum) return minimum;
  if (hasMaximum && value > maximum) return maximum;
  return value;
}

// Matches the symbol, which LV2 keeps unique within a plugin, and not the display name.
int32_t LV2Instance::controlIndex(const std::string& symbol) const {
  for (size_t i = 0; i < controls_.size(); ++i)
    if (controls_[i].symbol == symbol) return static_cast<int32_t>(i);
  return -1;
}

uint32_t LV2Instance::latency() const noexcept {
  if (latencyPort_ < 0) return 0;
  // The plugin refreshes this value when it runs; before the first run it is the port's default.
  const float v = portValues_[static_cast<size_t>(latencyPort_)];
  // Negative values and NaN fail the comparison and count as no latency. Fractions are cut off, so
  // 63.9 gives 63.
  return v > 0.0f ? static_cast<uint32_t>(v) : 0;
}

bool LV2Instance::applyPreset(uint32_t index) {
  if (index >= presets_.size()) return false;
  HostWorld& w = HostWorld::shared();
  std::lock_guard<std::mutex> g(w.guard);
  LilvNode* node = lilv_new_uri(w.world, presets_[index].uri.c_str());
  // Finds the preset in the shared world, where open() loaded it.
  LilvState* state = lilv_state_new_from_world(w.world, &w.map, node);
  lilv_node_free(node);
  if (!state) return false;
  // Port values come back through setPortValue, while any further state goes straight to the
  // plugin's own state interface.
  lilv_state_restore(state, impl_->instance, &LV2InstanceAccess::setPortValue, this, 0, w.features);
  lilv_state_free(state);
  return true;
}

// Answers the plugin's state as Turtle text, or an empty string when lilv could not make it.
// Control values are collected through portValue.
std::string LV2Instance::saveState() {
  HostWorld& w = HostWorld::shared();
  std::lock_guard<std::mutex> g(w.guard);
  LilvState* state = lilv_state_new_from_instance(impl_->plugin, impl_->instance, &w.map, nullptr, nullptr, nullptr,
                                                  nullptr, &LV2InstanceAccess::portValue, this,
                                                  LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE, w.features);
  if (!state) return {};
  // lilv needs a URI to write the state under. It does not identify the plugin; restoreState()
  // compares the plugin URI held inside the state.
  char* text = lilv_state_to_string(w.world, &w.map, &w.unmap, state, "urn:brevane:state", nullptr);
  lilv_state_free(state);
  std::string out = text ? text : "";
  // lilv allocated the text, so it is released with lilv's own call once copied.
  lilv_free(text);
  return out;
}

bool LV2Instance::restoreState(const std::string& turtle) {
  // Runs before the lock is taken and before lilv parses the text.
  if (!LV2StateCheck::admissible(turtle, uri_)) return false;
  HostWorld& w = HostWorld::shared();
  std::lock_guard<std::mutex> g(w.guard);
  LilvState* state = lilv_state_new_from_string(w.world, &w.map, turtle.c_str());
  if (!state) return false;
  const LilvNode* pluginUri = lilv_state_get_plugin_uri(state);
  // State saved from another plugin is not applied and makes the call answer false.
  const bool same = pluginUri && lilv_node_is_uri(pluginUri) && uri_ == lilv_node_as_uri(pluginUri);
  if (same) lilv_state_restore(state, impl_->instance, &LV2InstanceAccess::setPortValue, this, 0, w.features);
  lilv_state_free(state);
  return same;
}

// A plain copy without synchronisation, so it must not overlap a run() on another thread.
void LV2Instance::setPosition(const LV2Position& position) noexcept {
  position_ = position;
  hasPosition_ = true;
}

// The writing side of the ring, for one calling thread at a time: two callers could pick the same
// slot. Empty messages and those larger than a slot are dropped.
void LV2Instance::queueMidi(const uint8_t* bytes, uint32_t size) noexcept {
  if (!bytes || size == 0 || size > sizeof(MidiSlot::bytes)) return;
  const uint32_t wpos = midiWrite_.load(std::memory_order_relaxed);
  // Only the render thread moves the read index: a full queue drops the new
  // message rather than overwrite one the render may be reading.
  if (wpos - midiRead_.load(std::memory_order_acquire) >= kMidiQueueCapacity) return;
  // The indices count on without being reset, and the remainder selects the slot. Their difference
  // is the number waiting: write 5 and read 3 mean two messages.
  MidiSlot& m = midi_[wpos % kMidiQueueCapacity];
  m.size = size;
  std::memcpy(m.bytes, bytes, size);
  // Published last, so that run() does not see a slot that is still being filled.
  midiWrite_.store(wpos + 1, std::memory_order_release);
}

const void* LV2Instance::lilvPlugin() const noexcept { return impl_ ? impl_->plugin : nullptr; }

void* LV2Instance::lv2Handle() const noexcept {
  return impl_ && impl_->instance ? lilv_instance_get_handle(impl_->instance) : nullptr;
}

const void* LV2Instance::lv2Descriptor() const noexcept {
  return impl_ && impl_->instance ? lilv_instance_get_descriptor(impl_->instance) : nullptr;
}

// The same null-terminated list that open() passes to the plugin.
const void* const* LV2Instance::hostFeatures() noexcept {
  return reinterpret_cast<const void* const*>(HostWorld::shared().features);
}

void* LV2Instance::sharedWorld() noexcept { return HostWorld::shared().world; }

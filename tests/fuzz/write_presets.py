"""Writes the corpora of the preset harnesses: sound seeds and the
reproducers of faults found (states that crashed lilv, values out of a
port's range, nestings that shared their entries to build without end).
Usage: write_presets.py <corpus-folder>"""
import os
import plistlib
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'project'))
from write_archives import Archive  # noqa: E402

DUB = 'http://drobilla.net/plugins/mda/DubDelay'
HEAD = '<urn:brevane:state> a pset:Preset ;\n  lv2:appliesTo <%s> ;\n' % DUB


def state(ports):
    return HEAD + ' ;\n'.join('  lv2:port [ lv2:symbol "%s" ; pset:value %s ]' % p for p in ports) + ' .\n'


def keyed(build):
    a = Archive()
    root = build(a)
    data = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': root}, '$objects': a.objects}
    return plistlib.dumps(data, fmt=plistlib.FMT_BINARY)


def effect_preset(a, nested=None):
    fields = {'effectID': a.add('XBREVEffectAudioSendsManager' if nested is not None else 'XBREVEffect'),
              'channelGainL': 1.0, 'channelGainR': 1.0, 'efxBalance': 1.0}
    if nested is not None:
        fields['audioEffectControlsPresets'] = a.array(nested)
    return a.dictionary(fields)


def slot(a, effect_id, name, maker, extra=None):
    fields = {'currentAudioEffectID': effect_id, 'isAnEffect': effect_id != 0, 'isON': True,
              'currentPluginName': a.add(name), 'currentManufacturerName': a.add(maker)}
    fields.update(extra or {})
    return a.dictionary(fields)


def gainer(a):
    return slot(a, 4, 'Gainer/Phase Inverter', 'BREV', {'XBREVEffect preset': effect_preset(a)})


def empty(a):
    return slot(a, 0, 'No Effect', 'None')


def nested_chain(a, inner):
    return slot(a, 13, '8 FxSend Slots', 'BREV', {'XBREVEffect preset': effect_preset(a, [inner] * 8)})


def shared_nesting(a, levels):
    s = gainer(a)
    for _ in range(levels):
        s = nested_chain(a, s)
    return s


def dub_delay(a, ports):
    data = plistlib.dumps({'plugin': DUB, 'state': state(ports)}, fmt=plistlib.FMT_BINARY)
    return slot(a, -1, 'MDA DubDelay', 'David Robillard', {'presetData': a.add(data)})


def chain(slots_of):
    def build(a):
        slots = slots_of(a)
        return a.dictionary({'plug-inDesc': a.array(slots), 'plug-inPresets': a.array(slots)})
    return keyed(build)


def batch_values(a, values):
    return a.dictionary({k: a.add(v) if not hasattr(v, 'data') else v for k, v in values.items()})


def batch_slot(a, func_id, title, prms):
    fields = {'funcID': func_id, 'funcTitle': title}
    fields.update(prms)
    return batch_values(a, {'XBatchProcessorFuncItem': batch_values(
        a, {'funcID': func_id, 'funcON': 1, 'hasFuncEditor': 1, 'XBatchProcessorFuncPrms': batch_values(a, fields)})})


def batch_preset(slots_of, dest=True):
    def build(a):
        root = {'funcArrayProjectRestores': a.array(slots_of(a)), 'currentFuncEditorViewIndex': 1}
        if dest:
            root['destFileSettings'] = batch_values(
                a, {'destAudioFileTypeID': 0x57415645, 'destAudioFileBitDepth': 16, 'destAudioFileSampleRate': 44100,
                    'destAudioFileSrcQuality': 3, 'destAudioFileNumOfChannels': 0})
        return batch_values(a, root)
    return keyed(build)


def package(members, flags=0):
    out = bytes([flags])
    for m in members:
        out += struct.pack('>I', len(m)) + m
    return out


def main(folder):
    files = {
        'lv2_state/state.ttl': state([('delay', '0.3'), ('feedback', '0.6')]).encode(),
        'lv2_state/crash-value-refers-to-itself.ttl': (
            HEAD + '  lv2:port [ lv2:symbol "delay" ; pset:value _:v ] .\n_:v <urn:p> _:v .\n').encode(),
        'lv2_state/crash-list-is-its-own-rest.ttl': (
            HEAD + '  state:state [ <urn:k> [ a atom:Tuple ; rdf:value <urn:l> ] ] .\n'
            '<urn:l> rdf:first 1 ; rdf:rest <urn:l> .\n').encode(),
        'lv2_state/crash-plugin-named-by-text.ttl': (
            '<urn:brevane:state> a pset:Preset ;\n  lv2:appliesTo "%s" ;\n'
            '  lv2:port [ lv2:symbol "delay" ; pset:value 0.3 ] .\n' % DUB).encode(),
        'lv2_state/crash-delay-out-of-range.ttl': state([('delay', '1000.0')]).encode(),
        'lv2_state/crash-every-control-huge.ttl': state(
            [(s, '1e30') for s in ('delay', 'feedback', 'fb_tone', 'lfo_depth', 'lfo_rate', 'fx_mix', 'output')]).encode(),
        'effect_preset/plugin.aupreset': b'\0' + plistlib.dumps(
            {'plugin': DUB, 'state': state([('delay', '0.3')])}, fmt=plistlib.FMT_BINARY),
        'effect_preset/crash-plugin-delay-out-of-range.aupreset': b'\0' + plistlib.dumps(
            {'plugin': DUB, 'state': state([('delay', '1000.0')])}, fmt=plistlib.FMT_BINARY),
        'effect_preset/nested.aupreset': b'\1' + keyed(
            lambda a: a.dictionary({'XBREVEffect preset': effect_preset(a, [gainer(a)] * 8)})),
        'effect_preset/oom-shared-nesting.aupreset': b'\1' + keyed(
            lambda a: a.dictionary({'XBREVEffect preset': effect_preset(a, [shared_nesting(a, 11)] * 8)})),
        'chain_preset/chain.brevFxPreset': chain(
            lambda a: [gainer(a), nested_chain(a, empty(a)), dub_delay(a, [('delay', '0.3')])] + [empty(a)] * 5),
        'chain_preset/crash-plugin-delay-out-of-range.brevFxPreset': chain(
            lambda a: [dub_delay(a, [('delay', '1000.0')])]),
        'chain_preset/oom-shared-nested-chains.brevFxPreset': chain(lambda a: [shared_nesting(a, 12)] * 8),
        'batch_preset/chain.brevBatchPreset': batch_preset(lambda a: [
            batch_slot(a, 6, 'NormalizeTo', {'normalizeTodBValue': -1.0}),
            batch_slot(a, 15, 'Trim Start/End', {'trimStart': 100, 'trimEnd': 200}),
            batch_slot(a, 4, 'Plug-ins', {}),
            batch_slot(a, 5, 'Fade In/Out', {'fadeInLength': 10, 'fadeOutLength': 10, 'fadeInCurve': 0})]),
        'batch_preset/no-destination.brevBatchPreset': batch_preset(
            lambda a: [batch_slot(a, 16, 'Loop Offset', {'loopStartOffset': -5, 'loopEndOffset': 9})], dest=False),
    }
    archive = os.path.join(folder, 'project_archive', 'old_layout.plist')
    with open(archive, 'rb') as f:
        meta = f.read()
    files['project_package/package.bin'] = package([meta, b'', b'RIFF'])
    files['project_package/linked-audio-files.bin'] = package([meta], flags=1)
    files['project_package/linked-member.bin'] = package([meta], flags=2)
    for name, data in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main(sys.argv[1])

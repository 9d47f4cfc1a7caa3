"""Writes documents-list archives the way another keyed archiver would:
older versions, missing pieces, unused kinds, and damaged or hostile ones.
Usage: write_archives.py <folder>; one <case>.plist per case."""
import os
import plistlib
import sys

UID = plistlib.UID


class Archive:
    def __init__(self):
        self.objects = ['$null']
        self.classes = {}

    def add(self, value):
        self.objects.append(value)
        return UID(len(self.objects) - 1)

    def cls(self, name, supers=()):
        if name not in self.classes:
            self.classes[name] = self.add({'$classname': name, '$classes': [name, *supers, 'NSObject']})
        return self.classes[name]

    def obj(self, name, fields, supers=()):
        d = dict(fields)
        d['$class'] = self.cls(name, supers)
        return self.add(d)

    def array(self, items):
        return self.obj('NSArray', {'NS.objects': list(items)})

    def dictionary(self, entries):
        keys = [self.add(k) for k in entries]
        return self.obj('NSDictionary', {'NS.keys': keys, 'NS.objects': list(entries.values())})

    def root(self, name, type_, children):
        return self.obj('XAudioDocsListRootItem',
                        {'name': self.add(name), 'type': type_, 'children': self.array(children)},
                        ('XOutlineViewRootItem',))

    def file_item(self, name, imported=False, file_name=None):
        fields = {'name': self.add(name), 'importedIntoProject': imported}
        if file_name is not None:
            fields['fileName'] = file_name if not isinstance(file_name, str) else self.add(file_name)
        return self.obj('XAudioDocsListAudioFileItem', fields,
                        ('XAudioDocsListItem', 'XOutlineViewListItem'))

    def input_item(self, name):
        return self.obj('XAudioDocsListAudioInputItem', {'name': self.add(name)},
                        ('XAudioDocsListItem', 'XOutlineViewListItem'))

    def write(self, top_fields, path):
        top = self.obj('XAudioDocsListController', top_fields, ('XOutlineViewListController',))
        data = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': top},
                '$objects': self.objects}
        with open(path, 'wb') as f:
            plistlib.dump(data, f, fmt=plistlib.FMT_BINARY)


def case(folder, name, build):
    a = Archive()
    build(a, os.path.join(folder, name + '.plist'))


def main(folder):
    def old_layout(a, p):
        a.write({'AudioFileItems': a.root('AudioFiles', 4, [a.file_item('Old', True, 'old.wav')]),
                 'audioDriverData': a.dictionary({})}, p)

    def v508_without_bus_count(a, p):
        a.write({'Version': 508, 'AudioFileItems': a.root('AudioFiles', 4, [])}, p)

    def v509_short_bus_list(a, p):
        a.write({'Version': 562, 'numOfAuxBusses': 2,
                 'audioOutputManagersProjectRestores': a.array([a.dictionary({})])}, p)

    def missing_modules_and_roots(a, p):
        a.write({'Version': 562, 'AudioFileItems': a.root('AudioFiles', 4, [a.file_item('Only')])}, p)

    def unused_kinds(a, p):
        a.write({'Version': 562, 'Sequencer': a.root('Sequencer', 9, []), 'numOfMidiBusses': 4,
                 'AudioFileItems': a.root('AudioFiles', 4, [a.file_item('Kept')])}, p)

    def absurd_bus_count(a, p):
        a.write({'Version': 562, 'numOfAuxBusses': 2**31 - 1}, p)

    def huge_bus_count(a, p):
        a.write({'Version': 562, 'numOfAuxBusses': 2**62}, p)

    def negative_bus_count(a, p):
        a.write({'Version': 562, 'numOfAuxBusses': -3}, p)

    def foreign_root_type_and_children(a, p):
        a.write({'Version': 562,
                 'AudioFileItems': a.root('AudioFiles', 1, [a.input_item('Sneaky'), a.file_item('Real')]),
                 'AudioInputs': a.root('AudioInputs', 4, [a.file_item('NotAnInput')])}, p)

    def wrong_value_types(a, p):
        a.write({'Version': a.add('562'), 'numOfAuxBusses': a.add('many'),
                 'AudioFileItems': a.add('not a root'),
                 'Audio Editor': a.array([]),
                 'audioFileEditor': a.add(7),
                 'AudioInputs': 12}, p)

    def wrong_item_values(a, p):
        a.write({'Version': 562, 'AudioFileItems': a.root('AudioFiles', 4, [
            a.file_item('Numbered', True, 42),
            a.obj('XAudioDocsListAudioFileItem', {'name': 5, 'importedIntoProject': a.add('yes'),
                                                  'audioFileBookmark': a.add('not data')},
                  ('XAudioDocsListItem', 'XOutlineViewListItem'))])}, p)

    def missing_keys(a, p):
        a.write({'Version': 562, 'AudioFileItems': a.obj('XAudioDocsListRootItem', {},
                                                          ('XOutlineViewRootItem',))}, p)

    def disallowed_class(a, p):
        a.write({'Version': 562, 'AudioFileItems': a.root('AudioFiles', 4, [
            a.obj('NSTask', {'launchPath': a.add('/bin/sh')})])}, p)

    def file_name_with_nul(a, p):
        a.write({'Version': 562, 'AudioFileItems': a.root('AudioFiles', 4, [a.file_item('Nul', True, 'a\x00.wav')])}, p)

    def reference_cycle(a, p):
        me = UID(len(a.objects))  # the root about to be made
        children = a.array([me])
        a.add({'name': a.add('Loop'), 'type': 4, 'children': children,
               '$class': a.cls('XAudioDocsListRootItem', ('XOutlineViewRootItem',))})
        a.write({'Version': 562, 'AudioFileItems': me}, p)

    def file_names_leaving_the_folder(a, p):
        names = ['..', '.', '', '../escape.wav', 'sub/inner.wav', '/etc/passwd', '..\\x.wav', 'ok.wav']
        items = [a.file_item('Hostile %d' % i, True, n) for i, n in enumerate(names)]
        a.write({'Version': 562, 'AudioFileItems': a.root('AudioFiles', 4, items)}, p)

    for name, build in list(locals().items()):
        if callable(build) and name not in ('a', 'p'):
            case(folder, name, build)
    with open(os.path.join(folder, 'not_a_plist.plist'), 'wb') as f:
        f.write(b'hello, this is no property list')


if __name__ == '__main__':
    main(sys.argv[1])

"""Prints the file names a project archive (MetaData.plist, a keyed archive
in a binary property list) gives its imported items, one a line, sorted.
Read with Python's own plistlib, apart from the program's archive code."""
import plistlib
import sys

with open(sys.argv[1], "rb") as f:
    archive = plistlib.load(f)
objects = archive["$objects"]
names = []
for o in objects:
    if isinstance(o, dict) and "fileName" in o:
        v = o["fileName"]
        names.append(objects[v.data] if isinstance(v, plistlib.UID) else v)
print("\n".join(sorted(names)))

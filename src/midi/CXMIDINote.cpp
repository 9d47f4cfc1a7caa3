/*
 * Accepts note-on and note-off alike, since mask 0xE0 ignores the bit that separates them.
 */
#include "midi/CXMIDINote.h"

bool IsNoteMessage(const MIDIPacket* p) { return p && (p->data[0] & 0xE0) == 0x80; }

#pragma once
// What the harnesses of the layout's and the batch processor's project
// entries and undo states share: a project whose documents list holds one
// audio file named "a" (4410 frames of 16-bit stereo at 44.1 kHz, imported
// into the project's "AudioFiles" folder), and the input decoded as a keyed
// archive of a dictionary.

#include <cstddef>
#include <cstdint>

#include "platform/corefoundation/CfDictionary.h"
#include "project/XAudioDocsListController.h"

class XAudioProjectDocument;
// The project, made at first use, with its "AudioFiles" folder in the
// scratch folder; it is the current project from then on.
Ref<XAudioProjectDocument> brevFuzzEntryProject();
// The list, made at first use; the project is the current one while a
// harness runs.
Ref<XAudioDocsListController> brevFuzzEntryList();
// The input's dictionary, or null. Undo states hold file URLs, which the
// archive cannot: a string under "audioCDRegionPlayerURL" becomes the URL
// of the file of that name in the scratch folder.
Ref<CfDictionary> brevFuzzEntryDictionary(const uint8_t* data, size_t size);

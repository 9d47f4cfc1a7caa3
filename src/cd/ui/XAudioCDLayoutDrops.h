#pragma once
// Files and documents-list items dropped on the CD layout's waveforms go to
// the layout's documents list, which loads them into the layout.

#include <QUrl>

#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;

namespace XAudioCDLayoutDrops {
// Accepted when the list answers an item; refused without a layout or URL.
bool loadURL(XAudioCDLayout* layout, const QUrl& url);
// Accepted when the item is a valid audio-file item and the list loads it
// at the end.
bool loadItem(XAudioCDLayout* layout, const CfRef& item);
}  // namespace XAudioCDLayoutDrops

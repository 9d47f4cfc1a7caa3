#pragma once
// What the CD layout's marker-menu keepers share: the layout handed to
// their layout GUI, and the removal of every generic marker.

class QAction;
class XAudioCDLayout;
class XAudioTransportUserGUI;

namespace XAudioCDLayoutMarkerMenuCommands {
void giveLayoutToGUI(XAudioTransportUserGUI* gui, XAudioCDLayout* layout);
void deleteAllGenericMarkers(XAudioCDLayout* layout, QAction* sender);
}  // namespace XAudioCDLayoutMarkerMenuCommands

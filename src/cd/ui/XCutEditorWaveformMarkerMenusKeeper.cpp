/*
 * Connects the cut editor's marker menus to the CD layout: setting the transport user also hands
 * the layout to the GUI object owned here, and deleting generic markers is passed on to the shared
 * menu commands.
 */
#include "cd/ui/XCutEditorWaveformMarkerMenusKeeper.h"

#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutMarkerMenuCommands.h"
#include "cd/ui/XAudioCDLayoutGUI.h"

XCutEditorWaveformMarkerMenusKeeper::XCutEditorWaveformMarkerMenusKeeper()
    : audioCDLayoutGUI_(makeRef<XAudioCDLayoutGUI>()) {}

XCutEditorWaveformMarkerMenusKeeper::~XCutEditorWaveformMarkerMenusKeeper() = default;

// Null when the transport user is not a CD layout.
XAudioCDLayout* XCutEditorWaveformMarkerMenusKeeper::audioCDLayout() const {
  return dynamic_cast<XAudioCDLayout*>(audioTransportUser().get());
}

// The base goes first, because audioCDLayout() looks at the current transport user.
void XCutEditorWaveformMarkerMenusKeeper::setAudioTransportUser(const Ref<XAudioTransportUser>& source) {
  XAudioTransportWaveformMarkerMenusKeeper::setAudioTransportUser(source);
  XAudioCDLayoutMarkerMenuCommands::giveLayoutToGUI(audioCDLayoutGUI_.get(), audioCDLayout());
}

void XCutEditorWaveformMarkerMenusKeeper::deleteAllGenericMarkers(QAction* sender) {
  XAudioCDLayoutMarkerMenuCommands::deleteAllGenericMarkers(audioCDLayout(), sender);
}

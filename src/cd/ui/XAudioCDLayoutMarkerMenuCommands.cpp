/*
 * Hands a CD layout to a transport GUI as its audio generator and clears the layout's generic
 * markers, doing nothing when the object acted on is null.
 */
#include "cd/ui/XAudioCDLayoutMarkerMenuCommands.h"

#include "cd/layout/XAudioCDLayout.h"
#include "ui/editor/XAudioTransportUserGUI.h"

namespace XAudioCDLayoutMarkerMenuCommands {

void giveLayoutToGUI(XAudioTransportUserGUI* gui, XAudioCDLayout* layout) {
  // A null layout still reaches the GUI, as an empty reference.
  if (gui) gui->setAudioGenerator(layout ? Ref<XAudioGenerator>::retain(layout) : Ref<XAudioGenerator>());
}

void deleteAllGenericMarkers(XAudioCDLayout* layout, QAction*) {
  if (layout) layout->genericMarkerRemoveAll(CfRef());
}

}  // namespace XAudioCDLayoutMarkerMenuCommands

#include "ui/editor/XAudioFilePlayerGUI.h"

#include <QCoreApplication>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "players/XAudioFilePlayer.h"

XAudioFilePlayer* XAudioFilePlayerGUI::audioFilePlayer() const {
  return dynamic_cast<XAudioFilePlayer*>(audioGenerator().get());
}

void XAudioFilePlayerGUI::genericMarkerRemoveAll(const CfRef&) {
  try {
    Ref<XAudioGenerator> s = audioGenerator();
    auto* t = dynamic_cast<XAudioTransportUser*>(s.get());
    if (!t || t->numOfGenericMarkers() == 0) return;
    setupUndo(QCoreApplication::translate("Localizable", "Remove All Generic Markers").toStdString(), nullptr);
    t->removeAllGenericMarkers();
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayerGUI genericMarkerRemoveAll", e.GetCode());
  }
}

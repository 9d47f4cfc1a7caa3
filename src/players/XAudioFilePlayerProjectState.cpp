// The player's part of the project state: the selection, which the archive
// carries for a player that is itself archived, travels here for one that
// the editor rebuilds from its file.
#include "players/XAudioFilePlayer.h"

#include "audiofile/XAudioSelection.h"
#include "audiofile/XUndoStateValues.h"
#include "core/ReportError.h"
#include "platform/corefoundation/CfDictionary.h"

bool XAudioFilePlayer::prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) {
  if (!XAudioTransportUser::prepareProjectRestore(dict, error)) return false;
  Ref<CfDictionary> mine = CfDictionary::make();
  if (Ref<XAudioSelection> s = audioSelection()) s->prepareUndoState(*mine, nullptr, nullptr);
  dict.setObject(kClassName, mine);
  return true;
}

bool XAudioFilePlayer::projectRestore(const CfDictionary& dict, Ref<XError>* error) {
  if (!XAudioTransportUser::projectRestore(dict, error)) return false;
  try {
    // States written before the entry existed restore without it.
    const CfDictionary* mine = xundostate::entry(dict, kClassName);
    Ref<XAudioSelection> current = audioSelection();
    if (!mine || mine->count() == 0 || !current) return true;
    Ref<XAudioSelection> selection = current->copy();
    if (selection->doUndoState(*mine, nullptr, nullptr)) setAudioSelection(selection.get());
  } catch (const CXException& e) {
    ReportError("XAudioFilePlayer projectRestore", e.GetCode());
  }
  return true;
}

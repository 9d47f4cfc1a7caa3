/*
 * Keeps the cut editor for the sheet's life; the destructor calls dispose() on it, whoever else
 * still holds a reference.
 */
#include "players/XAudioFilePlayerProcessorCutEditorDLG.h"

#include "editing/XAudioFileCutEditor.h"

XAudioFilePlayerProcessorCutEditorDLG::~XAudioFilePlayerProcessorCutEditorDLG() {
  if (cutEditor_) cutEditor_->dispose();
}

void XAudioFilePlayerProcessorCutEditorDLG::setCutEditor(const Ref<XAudioFileCutEditor>& cutEditor) {
  cutEditor_ = cutEditor;
}

Ref<XAudioFileCutEditor> XAudioFilePlayerProcessorCutEditorDLG::cutEditor() const { return cutEditor_; }

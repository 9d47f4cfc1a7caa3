#pragma once
// The model side of the cut-editor sheet: it holds the cut editor whose
// layout the sheet shows, plays and lets the user adjust until OK or Cancel.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioFileCutEditor;

class XAudioFilePlayerProcessorCutEditorDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorCutEditorDLG";

  XAudioFilePlayerProcessorCutEditorDLG() = default;

  // The sheet's views read the layout through it.
  virtual void setCutEditor(const Ref<XAudioFileCutEditor>& cutEditor);
  Ref<XAudioFileCutEditor> cutEditor() const;

protected:
  // Releasing the sheet releases the cut editor, which disposes of its layout.
  ~XAudioFilePlayerProcessorCutEditorDLG() override;

private:
  Ref<XAudioFileCutEditor> cutEditor_;
};

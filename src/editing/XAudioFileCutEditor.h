#pragma once
// Cut, insert of the clipboard or replace by the clipboard, done by laying
// the pieces of the result end to end as regions of a private CD layout
// used as a region mixer: the user hears and adjusts the joins there, and
// the rendered layout then replaces the whole file. The file's markers and
// regions are carried into the layout with their positions shifted.
//
// Main thread only.

#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class XAudioCDLayout;
class XAudioDocsListController;
class XAudioFilePlayer;
class XAudioSelection;
class XError;
class XPhysicalAudioFile;

enum : int32_t {
  kXAudioFileCutEditorCut = 0,
  kXAudioFileCutEditorInsert = 1,
  kXAudioFileCutEditorReplace = 2,
};

class XAudioFileCutEditor : public CfObject {
public:
  // init:sourceAudioFile:audioSelection: stores the function and the
  // player and builds the layout over the range (for insert a zero-length
  // range at the insertion point). Throws 'nilP' without a player.
  XAudioFileCutEditor(int32_t funcID, const Ref<XAudioFilePlayer>& source, const XAudioSelection* selection);

  // Builds the layout. Every piece that is not empty is appended; an
  // append that fails is counted (see failedAppends) and the build goes on.
  void setupAudioCDLayout(const XAudioSelection* selection);
  // The pieces that could not be appended, and the first error among them.
  uint32_t failedAppends() const noexcept { return failedAppends_; }
  Ref<XError> appendError() const;

  // Renders the whole layout into the destination; NO without a layout
  // (the error untouched) or when the render fails.
  bool renderTo(XPhysicalAudioFile* destination, Ref<XError>* error);

  Ref<XAudioDocsListController> docsListController() const;
  // Stops the layout, lets it release its regions and drops it.
  void dispose();

  int32_t funcID() const noexcept { return funcID_; }
  void setFuncID(int32_t id) noexcept { funcID_ = id; }
  Ref<XAudioCDLayout> audioCDLayout() const;
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  Ref<XAudioFilePlayer> sourceAudioFile() const;
  void setSourceAudioFile(const Ref<XAudioFilePlayer>& player);

protected:
  ~XAudioFileCutEditor() override;

private:
  void carryGenericMarkers(uint64_t s, uint64_t e, uint64_t length, uint64_t clip);
  void carryRegions(uint64_t s, uint64_t e, uint64_t length, uint64_t clip);

  int32_t funcID_ = kXAudioFileCutEditorCut;
  Ref<XAudioCDLayout> audioCDLayout_;
  Ref<XAudioFilePlayer> sourceAudioFile_;
  uint32_t failedAppends_ = 0;
  Ref<XError> appendError_;
};

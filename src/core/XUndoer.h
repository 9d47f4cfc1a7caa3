#pragma once
// What an undoable model object offers: it writes its state into a dictionary
// keyed by its class name and restores itself from such a dictionary. An
// adapter hands these states to the undo manager.

#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

// User-data keys: record the samples too / rebuild the overview on restore.
inline constexpr const char kUndoMustSaveSampleDataKey[] = "undoMustSaveSampleData";
inline constexpr const char kUndoMustRebuildGraphicOverviewKey[] = "undoMustRebuildGraphicOverview";

class XUndoer {
public:
  virtual ~XUndoer() = default;
  // Adds the object's entry to `state`; NO (and *error when given) on failure.
  virtual bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) = 0;
  // Restores from the object's entry; NO without a valid one.
  virtual bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) = 0;
};

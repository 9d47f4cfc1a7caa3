#pragma once
// The documents open in the process, in the order they were opened, and
// quitting as a request: each edited document is asked in turn and any of
// them may refuse, which keeps every document open. Main thread only.

#include <vector>

#include "platform/corefoundation/CfRef.h"
#include "platform/documents/Document.h"

class OpenDocuments {
public:
  static void add(const Ref<Document>& document);
  static void remove(const Document* document);
  static std::vector<Ref<Document>> documents();

  // True when every open document agreed (saved, or changes discarded):
  // they are then closed and forgotten. False as soon as one refuses.
  static bool requestQuit();
};

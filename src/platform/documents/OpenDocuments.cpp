/*
 * Keeps a process-wide list without duplicates and quits in two passes, asking first and closing
 * afterwards.
 */
#include "platform/documents/OpenDocuments.h"

#include <algorithm>

namespace {
// Never destroyed: a document still listed at exit would be freed after the
// toolkit its windows belong to.
std::vector<Ref<Document>>& openList() {
  static auto* list = new std::vector<Ref<Document>>;
  return *list;
}
}  // namespace

void OpenDocuments::add(const Ref<Document>& document) {
  if (!document) return;
  auto& list = openList();
  if (std::find(list.begin(), list.end(), document) == list.end()) list.push_back(document);
}

void OpenDocuments::remove(const Document* document) {
  auto& list = openList();
  list.erase(std::remove_if(list.begin(), list.end(), [&](const Ref<Document>& d) { return d.get() == document; }),
             list.end());
}

std::vector<Ref<Document>> OpenDocuments::documents() { return openList(); }

bool OpenDocuments::requestQuit() {
  // The copy holds references and stays valid while remove() shortens the real list.
  const std::vector<Ref<Document>> open = openList();
  for (const Ref<Document>& d : open)
    if (!d->canClose()) return false;
  // Nothing closes until all have agreed; a document saved before a later one refuses stays saved
  // and open.
  for (const Ref<Document>& d : open) {
    d->close();
    remove(d.get());
  }
  return true;
}

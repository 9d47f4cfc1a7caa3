#pragma once
// A project for the documents-list tests: a package-shaped folder with its
// "AudioFiles" folder, the project document made current, and sox files.

#include <string>

#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"

class XAudioDocsListController;
class XAudioProjectDocument;

namespace brevtest {

struct DocsListProject {
  // Makes <folder>/Song.brevproject/AudioFiles, the document and its list.
  explicit DocsListProject(const std::string& folder, bool makeList = true);
  ~DocsListProject();

  std::string package;
  std::string audioFiles;
  Ref<XAudioProjectDocument> document;
  Ref<XAudioDocsListController> list;

  // Points the document at a package (and its "AudioFiles") elsewhere.
  void movePackageTo(const std::string& newPackage);
};

// A short sine file written by sox; false when sox failed.
bool makeSoxFile(const std::string& path, double seconds = 0.05);
Ref<CfURL> fileURL(const std::string& path);
// The URL's path, "<package>/..." inside the package; "(none)" for null.
std::string shownInPackage(const Ref<CfURL>& url, const std::string& package);

}  // namespace brevtest

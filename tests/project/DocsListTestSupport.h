#pragma once
// A project for the documents-list tests: a package-shaped folder with its
// "AudioFiles" folder, the project document made current, and sox files.

#include <deque>
#include <string>
#include <vector>

#include "core/XAlertPresenter.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/controls/model/XOutlineViewListOutline.h"

class XAudioDocsListController;
class XAudioProjectDocument;

namespace brevtest {

// Answers alerts from a script (then the first button) and records them.
struct AlertScript : XAlertPresenter {
  struct Alert {
    std::string message, informative;
    std::vector<std::string> buttons;
    OSStatus code = 0;
  };
  std::vector<Alert> alerts;
  std::deque<int> answers;
  XAlertPresenter* previous = XAlertPresenter::Install(this);
  ~AlertScript() override { XAlertPresenter::Install(previous); }

  void runAlert(std::string_view m, std::string_view e, OSStatus code, std::string_view ok) override {
    alerts.push_back({std::string(m), InformativeText(e, code), {std::string(ok)}, code});
  }
  int runAlert(std::string_view m, std::string_view i, const std::vector<std::string>& b) override {
    alerts.push_back({std::string(m), std::string(i), b, 0});
    if (answers.empty()) return kAlertFirstButtonReturn;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> m;
    for (const auto& a : alerts) m.push_back(a.message);
    return m;
  }
};


// An outline whose rows are the list's roots and items in order and whose
// selection the test sets; it records the selection put back.
struct ScriptedOutline : XOutlineViewListOutline {
  XAudioDocsListController* list = nullptr;
  std::vector<int64_t> selected;
  std::vector<std::vector<int64_t>> restored;
  void attachOutlineController(XOutlineViewListController*, QAbstractItemModel*) override {}
  int64_t rowForItem(const CfObject* item) const override;
  bool isRowSelected(int64_t row) const override;
  bool isItemExpanded(const CfObject*) const override { return true; }
  void expandItem(const CfObject*, bool) override {}
  void outlineModelWasReset() override {}
  std::vector<int64_t> selectedRowIndexes() const override { return selected; }
  void selectRowIndexes(const std::vector<int64_t>& rows) override { restored.push_back(rows); }
};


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

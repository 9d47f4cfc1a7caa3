#pragma once
// A project for the documents-list tests: a package-shaped folder with its
// "AudioFiles" folder, the project document made current, and sox files.

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "audiofile/XAudioCDTextRecord.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XAlertPresenter.h"
#include "core/XError.h"
#include "platform/corefoundation/CfRef.h"
#include "platform/corefoundation/CfString.h"
#include "platform/corefoundation/CfURL.h"
#include "ui/controls/model/XOutlineViewListOutline.h"

class XAudioDocsListController;
class XAudioFileFactory;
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

// A CD layout that records what it is asked and takes every region: the
// layout's own model stands in until its module is built.
struct RecordingLayout : XAudioCDLayout {
  struct Placed {
    std::string file;
    int64_t index;  // -1: appended
    uint64_t start, length;
    std::string title;
    const XAudioCDTextRecord* record;
    std::string recordTitle;  // taken at once: the record may not outlive the load
  };
  std::vector<Placed> placed;
  std::vector<std::string> playedFiles;
  double rate = 44100;
  bool refuseAll = false;
  bool shorterRegions = false;

  RecordingLayout() : XAudioCDLayout(2, 0) {}
  int64_t numOfAudioCDRegions() const override { return int64_t(placed.size()); }
  int64_t currentAudioCDRegionIndex() const override { return 1; }
  double audioCDSampleRate() const override { return rate; }
  bool isLoadedOnAudioCDLayout(const CfURL* url) const override {
    return url && std::find(playedFiles.begin(), playedFiles.end(), url->path()) != playedFiles.end();
  }
  bool place(const CfURL* url, int64_t index, const XAudioSelection* sel, const Ref<CfString>& title,
             const XAudioCDTextRecord* record, Ref<XError>* error) {
    if (refuseAll) {
      if (error) *error = XError::make(kCXErrIErr, "refused by the layout");
      return false;
    }
    const Ref<CfString> recordTitle = record ? record->cdTextTitle() : Ref<CfString>();
    placed.push_back({url->path(), index, sel->start(), sel->length(), title ? title->toUTF8() : "", record,
                      recordTitle ? recordTitle->toUTF8() : ""});
    return true;
  }
  bool insertAudioCDRegionByURL(const CfURL* url, int64_t index, int32_t, const XAudioSelection* sel,
                                const Ref<CfString>& title, bool, const XAudioCDTextRecord* record,
                                Ref<XError>* error) override {
    return place(url, index, sel, title, record, error);
  }
  bool appendAudioCDRegionByURL(const CfURL* url, int32_t, const XAudioSelection* sel, const Ref<CfString>& title, bool,
                                const XAudioCDTextRecord* record, Ref<XError>* error) override {
    return place(url, -1, sel, title, record, error);
  }
  bool checkAudioCDRegionLengthForReplacingURL(const CfURL*, const CfURL*) const override { return !shorterRegions; }
};

// Replaces the list's CD layout by a recording one, answered.
RecordingLayout* installRecordingLayout(XAudioDocsListController& list);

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

// Compares the overview registered for the copy at the URL (made as it was
// copied) with one a rebuild from the copy makes: its step files byte for
// byte and its RAM points. Empty when they are the same, else what differs.
std::string overviewDiffersFromRebuild(XAudioFileFactory& factory, const CfURL* copy);

}  // namespace brevtest

#pragma once
// The mixer's row of strips: one strip per source of the mixer's lists in
// eight sections (audio editor, CD layout, audio inputs, virtual
// instruments, input recorders, then sections that stay empty), side by
// side from x = 0 without gaps in a sideways-scrolling area. It follows the
// mixer's notifications and the documents list's renames; a strip that comes
// or goes slides its neighbours aside over 0.4 s. Closing a strip asks, then
// removes its item from the project.
//
// Every strip's place is computed from the sections (the sum of the widths
// before it), never read from frames that may still be moving; a slide
// starts from where the strips stand, so changes in quick succession end
// with neither overlap nor gap.
//
// Main thread only. The documents list and the items are held weakly.

#include <QParallelAnimationGroup>
#include <QPointer>
#include <QScrollArea>
#include <QWidget>
#include <array>
#include <vector>

#include "mixer/gui/XAudioMixerStereoStripViewController.h"
#include "project/XAudioDocsListItem.h"

class XAudioDocsListController;
class XAudioDocsListItem;
class XAudioMixer;
struct Notification;

class XAudioMixerStripsSubArrayItem : public CfObject {
public:
  explicit XAudioMixerStripsSubArrayItem(const Ref<XAudioMixerStereoStripViewController>& strip)
      : stripViewController_(strip) {}
  const Ref<XAudioMixerStereoStripViewController>& stripViewController() const { return stripViewController_; }
  Ref<XAudioDocsListItem> audioDocsListItem() const { return audioDocsListItem_.lock(); }
  void setAudioDocsListItem(const Ref<XAudioDocsListItem>& item) { audioDocsListItem_ = item; }
  // The item was set and has gone since.
  bool lostItem() const { return hadItem_ && !audioDocsListItem_.lock(); }
  void markItemSet() { hadItem_ = true; }

protected:
  ~XAudioMixerStripsSubArrayItem() override = default;

private:
  Ref<XAudioMixerStereoStripViewController> stripViewController_;
  WeakRef<XAudioDocsListItem> audioDocsListItem_;
  bool hadItem_ = false;
};

class XAudioMixerStripsViewController : public CfObject, public XAudioMixerStereoStripViewControllerDelegate {
public:
  static constexpr const char kNibName[] = "XAudioMixerStripsViewController";
  static constexpr size_t kNumOfSections = 8;
  static constexpr int kSlideMs = 400;
  static constexpr int64_t kNotFound = INT64_MAX;

  XAudioMixerStripsViewController();

  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }

  Ref<XAudioDocsListController> docsListController() const;
  // Clears the row; with a list, observes and rebuilds.
  void setDocsListController(const Ref<XAudioDocsListController>& list);
  Ref<XAudioMixer> audioMixer() const;

  void rebuildAll();
  Ref<XAudioMixerStripsSubArrayItem> appendStrip(const Ref<XAudioDocsListItem>& item);
  Ref<XAudioMixerStripsSubArrayItem> insertStrip(const Ref<XAudioDocsListItem>& item, int64_t index);
  // A new strip for a documents-list type, or null for a type without one.
  Ref<XAudioMixerStereoStripViewController> allocStrip(int64_t type) const;
  void removeStrip(const XAudioDocsListItem* item);
  void removeAllStrips();

  // x at which a strip of the type at the position begins.
  double stripXOffset(int64_t type, int64_t index) const;
  double stripsSectionWidthByStripsIndex(size_t section) const;
  double stripsSectionWidthByStripsType(int64_t type) const;
  // Reports -50 and answers kNotFound for a type without a section.
  int64_t stripTypeToStripsIndex(int64_t type) const;
  Ref<XAudioMixerStripsSubArrayItem> stripAtXOffset(double x) const;
  Ref<XAudioMixerStripsSubArrayItem> nextStrip(const XAudioMixerStripsSubArrayItem* strip) const;
  Ref<XAudioMixerStripsSubArrayItem> stripByAudioDocsListItem(const XAudioDocsListItem* item) const;

  void closeXAudioMixerStereoStripView(XAudioMixerStereoStripViewController* strip) override;

  double stripsContainerWidth() const noexcept { return stripsContainerWidth_; }
  const std::array<std::vector<Ref<XAudioMixerStripsSubArrayItem>>, kNumOfSections>& stripViewsArray() const {
    return sections_;
  }
  // Every placed strip, left to right.
  std::vector<Ref<XAudioMixerStripsSubArrayItem>> placedStrips() const;
  QScrollArea* scrollView() const { return scrollView_; }
  QWidget* documentView() const { return documentView_; }
  QWidget* fullViewContainer() const { return fullViewContainer_; }
  bool isSliding() const;

protected:
  ~XAudioMixerStripsViewController() override;

private:
  void viewDidLoad();
  int64_t typeOf(const XAudioDocsListItem* item) const;
  // Moves every strip to its place: at once, or in one slide from where
  // they stand. `shown` joins the row once the slide ends.
  void placeStrips(XAudioMixerStereoStripViewController* shown);
  void slideEnded();
  void fitStripHeights();
  void audioMixerAddItem(const Notification& n);
  void audioMixerRemoveItem(const Notification& n);
  void audioMixerRebuildAll(const Notification& n);
  void docsListControllerRenameItem(const Notification& n);
  bool fromOwnMixer(const Notification& n) const;

  WeakRef<XAudioDocsListController> docsListController_;
  std::array<std::vector<Ref<XAudioMixerStripsSubArrayItem>>, kNumOfSections> sections_;
  double stripsContainerWidth_ = 0;
  QPointer<QWidget> view_, fullViewContainer_, documentView_;
  QPointer<QScrollArea> scrollView_;
  QPointer<QParallelAnimationGroup> slide_;
  // Strips that join the row, and strips that leave it, when the slide ends.
  std::vector<QPointer<QWidget>> pendingShow_;
  std::vector<Ref<XAudioMixerStereoStripViewController>> pendingRemoval_;
  std::unique_ptr<QObject> resizeFilter_;
  bool observing_ = false;
};

// The area above the mixer's transport bar: it holds the strip container.
class XAudioMixerUpperViewController : public CfObject {
public:
  XAudioMixerUpperViewController() = default;
  QWidget* view(QWidget* parent = nullptr);
  XAudioMixerStripsViewController* mixerStripsViewController() const { return strips_.get(); }
  Ref<XAudioDocsListController> docsListController() const;
  void setDocsListController(const Ref<XAudioDocsListController>& list);

protected:
  ~XAudioMixerUpperViewController() override;

private:
  Ref<XAudioMixerStripsViewController> strips_;
  WeakRef<XAudioDocsListController> docsListController_;
  QPointer<QWidget> view_;
};

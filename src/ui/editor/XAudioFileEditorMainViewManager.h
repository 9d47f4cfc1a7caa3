#pragma once
// The editor's file tabs: a tab strip with one tab per file open in the
// editor model and, below it, the per-file view of the model's current file
// (or the empty view bound to the model's placeholder). It follows the
// model's notifications and never picks the current file itself: a tab
// click, the tab menu and a tab's close button go through the model.
//
// Main thread only.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "core/XAudioProjectClient.h"
#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XTabControl.h"

class QAction;
class QMenu;
class XAudioFileEditor;
class XAudioFileEditorMainViewController;
class XAudioFilePlayer;
class XOutlineViewListController;
struct Notification;

class XAudioFileEditorMainViewManager : public CfObject, public XTabDataSource, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioFileEditorMainViewManager";
  static constexpr int64_t kNotFound = XTabControl::kNotFound;

  XAudioFileEditorMainViewManager();

  // Builds the view on first use; without a parent this manager owns it.
  QWidget* view(QWidget* parent = nullptr);
  void viewDidLoad();

  // The project's documents list, held as the outline list it is.
  Ref<XOutlineViewListController> docsListController() const;
  void setDocsListController(const Ref<XOutlineViewListController>& list);
  Ref<XAudioFileEditor> audioFileEditor() const;

  // ---- Lookups ----
  int64_t currentAudioFileEditorIndex() const;
  XAudioFileEditorMainViewController* currentAudioFileEditorMainViewController() const;
  XAudioFileEditorMainViewController* audioFileEditorMainViewControllerWIndex(int64_t index) const;
  XAudioFileEditorMainViewController* audioFileEditorMainViewControllerWAudioFilePlayer(
      const XAudioFilePlayer* player) const;
  int64_t audioFileEditorMainViewControllerIndex(const XAudioFileEditorMainViewController* view) const;
  int64_t audioFilePlayerIndex(const XAudioFilePlayer* player) const;
  Ref<XAudioFilePlayer> audioFilePlayerByItemIndex(int64_t index) const;
  XAudioFileEditorMainViewController* emptyAudioFileEditor() const { return emptyAudioFileEditor_.get(); }
  size_t numOfAudioFileEditors() const { return audioFileEditorList_.size(); }
  XTabControl* tabControl() const { return tabControl_; }
  QWidget* audioFileEditorMainViewControllerContainer() const { return container_; }

  // ---- Commands ----
  XAudioFileEditorMainViewController* addAudioFileEditorMainViewController(const Ref<XAudioFilePlayer>& player);
  bool removeAudioFileEditorMainViewController(const XAudioFilePlayer* player);
  void editAudioFileWithAudioFilePlayer(const Ref<XAudioFilePlayer>& player);
  void editAudioFileWithIndex(int64_t index);
  void syncToAudioFileEditor();
  void audioFileEditorRemoveAll(QObject* sender);
  // The documents list's open panel, into the audio editor.
  void openAudioFile(QObject* sender);
  bool validateMenuItem(QAction* item) const;

  // ---- Tab strip ----
  int64_t tabControlNumberOfTabs(XTabControl* strip) override;
  XTabItemRef tabControlItemAtIndex(XTabControl* strip, int64_t index) override;
  QString tabControlTitleForItem(XTabControl* strip, int64_t index) override;
  int64_t tabControlSelectedItem(XTabControl* strip) override;
  bool tabControlCanCloseItem(XTabControl*, int64_t) override { return true; }
  bool tabControlCloseItem(XTabControl* strip, int64_t index) override;
  void tabControlDidChangeSelection(XTabControl* strip, int64_t index) override;
  bool tabControlCanReorderItem(XTabControl*, int64_t) override { return true; }
  // The list keeps its order; the strip shows it again after a drop.
  void tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>&) override {}
  QMenu* tabControlMenu(XTabControl* strip, std::function<void(QAction*)> itemAction) override;

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioFileEditorMainViewManager() override;

private:
  Ref<XAudioFileEditorMainViewController> allocAudioFileEditorMainViewController();
  void showView(XAudioFileEditorMainViewController* view);
  void hideAllViews();
  // The "item" player of a notification; fromModel tells whether this
  // manager's model posted it.
  Ref<XAudioFilePlayer> modelItem(const Notification& n, bool* fromModel) const;
  bool isFromDocsList(const Notification& n) const;
  void observe();
  QMenu* projectAudioFilesMenu();

  WeakRef<XOutlineViewListController> docsListController_;
  std::vector<Ref<XAudioFileEditorMainViewController>> audioFileEditorList_;
  Ref<XAudioFileEditorMainViewController> emptyAudioFileEditor_;
  QPointer<QWidget> view_, headerViewContainer_, container_;
  QPointer<XTabControl> tabControl_;
  QPointer<QMenu> tabMenu_, projectAudioFilesMenu_;
  bool observing_ = false;
  // The tabs were built for the list held now: handing it over again (the
  // editor's view does so as it loads and after) rebuilds nothing.
  bool syncedToList_ = false;
};

#pragma once
// The common base of the project's main views: a styled header, a split view
// with the main content above and the transport area below it, the view's
// transport bar in that area, the "Loaded Audio Files" submenu of the
// project's audio files and the documents-list observations. Subclasses
// fill the main area and override the hooks.
//
// Main thread only. The documents list is held weakly; its menu comes
// through XAudioProjectViewsLink.

#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XSplitView.h"

class QAction;
class QBoxLayout;
class QMenu;
class XAudioTransportBarViewController;
class XOutlineViewListController;
class XTableHeader;
class CfURL;
struct Notification;

class XAudioProjectCommonViewController : public CfObject {
public:
  XAudioProjectCommonViewController();

  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }
  virtual void viewDidLoad();

  // The subclass's transport bar; the base makes the default bar. The
  // caller owns the result; null: the view has none.
  virtual Ref<XAudioTransportBarViewController> allocTransportBar();
  XAudioTransportBarViewController* transportBar() const { return transportBar_.get(); }

  XSplitView* transportBarSplitView() const { return transportBarSplitView_; }
  QWidget* transportBarContainer() const { return transportBarContainer_; }
  virtual void setTransportBarContainer(QWidget* container);
  QWidget* headerViewContainer() const { return headerViewContainer_; }
  // Puts the header into a row outside this view at the index given (the
  // project window's, which has Strip and Info of its own: the header's
  // strip and information buttons stay out of sight there). A null row
  // gives the header back to the top of this view.
  void setHeaderHost(QBoxLayout* row, int index);
  bool isHeaderHosted() const;
  // The area above the transport area that a subclass fills.
  QWidget* mainViewContainer() const { return mainViewContainer_; }
  XButton* transportHideShowBtn() const { return transportHideShowBtn_; }
  XButton* toggleStripBtn() const { return toggleStripBtn_; }
  XButton* toggleInfoBtn() const { return toggleInfoBtn_; }
  QAction* loadedAudioFile() const { return loadedAudioFile_; }

  double transportBarMaxCoordinate() const noexcept { return transportBarMaxCoordinate_; }
  void setTransportBarMaxCoordinate(double v) noexcept { transportBarMaxCoordinate_ = v; }
  virtual bool transportBarViewHidden() const;
  // Moves divider 0 at once: to the split view's height to hide the
  // transport area, one point above the area's height to show it. A bar
  // placed in a host outside this view (the project window's common one)
  // is hidden or shown itself.
  virtual void setTransportBarViewHidden(bool hidden);

  // The project's documents list (an XAudioDocsListController), held as
  // the outline list it is: the views above ui cast it.
  Ref<XOutlineViewListController> docsListController() const;
  virtual void setDocsListController(const Ref<XOutlineViewListController>& list);
  void setupLoadedAudioFileMenu();
  // The submenu with its entries made (they are made when it is first shown).
  QMenu* loadedAudioFileMenu();
  void loadAudioFile(QObject* sender);
  virtual bool isUsingURL(const CfURL* url) const;
  virtual double minMainViewWidth() const;

  virtual void docsListControllerAddItem(const Notification& n);
  virtual void docsListControllerRemoveItem(const Notification& n);
  virtual void docsListControllerDoubleClickedItem(const Notification&) {}
  virtual void transportHideShowBtn(QObject*) {}
  virtual void toggleStripBtn(QObject*) {}
  virtual void toggleInfoBtn(QObject*) {}
  virtual void openAudioFile(QObject* sender);
  virtual void newAudioFile(QObject*) {}

protected:
  ~XAudioProjectCommonViewController() override;
  // The divider position that shows or hides the transport area.
  double transportDividerPosition(bool hidden) const;
  // The bar sits in a host given from outside, not in this view's split view.
  bool transportBarInOuterHost() const;

private:
  void buildView();

  WeakRef<XOutlineViewListController> docsListController_;
  Ref<XAudioTransportBarViewController> transportBar_;
  std::unique_ptr<XTableHeader> header_;
  std::unique_ptr<QMenu> loadedAudioFileMenu_, loadedAudioFileEntries_;
  QPointer<QWidget> view_, headerViewContainer_, mainViewContainer_, transportBarContainer_;
  QPointer<XSplitView> transportBarSplitView_;
  QPointer<XButton> transportHideShowBtn_, toggleStripBtn_, toggleInfoBtn_;
  QPointer<QAction> loadedAudioFile_;
  double transportBarMaxCoordinate_ = 0;
  bool observing_ = false;
  bool loadedAudioFileMenuStale_ = false;
};

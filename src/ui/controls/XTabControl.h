#pragma once
// A horizontal strip of tabs that scrolls sideways when they do not fit, with
// left/right scroll buttons (shown only on overflow), a menu of all tabs and
// an add button. The data source owns the meaning of the tabs.

#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "ui/controls/XTabButton.h"
#include "ui/controls/XTabCell.h"
#include "ui/controls/XTabItemViewController.h"

class QAction;
class QMenu;
class QMouseEvent;
class QScrollArea;
class QToolButton;
class QVariantAnimation;
class XTabControl;

using XTabItemRef = std::shared_ptr<XTabItemViewController>;

class XTabDataSource {
public:
  virtual int64_t tabControlNumberOfTabs(XTabControl* strip) = 0;
  virtual XTabItemRef tabControlItemAtIndex(XTabControl* strip, int64_t index) = 0;
  virtual QString tabControlTitleForItem(XTabControl* strip, int64_t index) = 0;
  virtual int64_t tabControlSelectedItem(XTabControl* strip) = 0;
  virtual bool tabControlCanCloseItem(XTabControl* strip, int64_t index) = 0;
  virtual bool tabControlCloseItem(XTabControl* strip, int64_t index) = 0;
  virtual void tabControlDidChangeSelection(XTabControl* strip, int64_t index) = 0;
  virtual bool tabControlCanReorderItem(XTabControl* strip, int64_t index) = 0;
  virtual void tabControlDidReorderItems(XTabControl* strip, const std::vector<XTabItemRef>& orderedItems) = 0;
  // Optional. A null menu: the strip builds its own. The menu stays the data source's.
  virtual QMenu* tabControlMenu(XTabControl* /*strip*/, std::function<void(QAction*)> /*itemAction*/) {
    return nullptr;
  }
  // Optional; no veto by default.
  virtual bool tabControlCanSelectItem(XTabControl* /*strip*/, int64_t /*index*/) { return true; }

protected:
  ~XTabDataSource() = default;
};

class XTabDelegate {
protected:
  ~XTabDelegate() = default;
};

class XTabControl : public QWidget, public XTabItemViewControllerDelegate {
public:
  static constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();
  static constexpr int kScrollAnimationMs = 250;

  explicit XTabControl(QWidget* parent = nullptr);
  ~XTabControl() override;

  // A loaded tab tagged `tag` with its title in the strips' grey.
  static XTabItemRef makeTitledItem(int64_t tag, const QString& title);
  // A data source's menu of its tabs, in tag order: each item tagged,
  // checkable, the `current` one checked; a chosen item goes to `itemAction`.
  static std::unique_ptr<QMenu> makeTabsMenu(const std::vector<QString>& titles, int64_t current,
                                             const std::function<void(QAction*)>& itemAction);

  XTabDataSource* dataSource() const { return dataSource_; }
  void setDataSource(XTabDataSource* ds);
  XTabDelegate* delegate() const { return delegate_; }
  void setDelegate(XTabDelegate* d) { delegate_ = d; }

  void reloadData();

  XTabItemRef selectedItem() const;
  int64_t selectedItemIndex() const;
  void setSelectedItem(const XTabItemRef& item) { setSelectedItem(item, true); }
  void setSelectedItem(const XTabItemRef& item, bool notifyToDataSource);
  void syncSelectItemToDataSource(int64_t index);
  void closeItem(const XTabItemRef& item);

  const std::vector<XTabItemRef>& tabItems() const { return items_; }
  XTabItemRef tabItemWithIndex(int64_t index) const;
  XTabItemRef tabItemWithTag(int64_t tag) const;
  int64_t tabItemIndex(const XTabItemViewController* item) const;

  // Side buttons.
  void goLeft();
  void goRight();
  void menuButtonAction(QAction* sender);
  void showMenu();  // the menu button's action
  void add();
  void setAddAction(std::function<void(XTabControl*)> action);
  void updateButtons();
  void scrollToMakeItemWithTagVisible(int64_t tag);
  XTabItemRef firstTabLeftOutsideVisibleRect() const;
  XTabItemRef firstTabRightOutsideVisibleRect() const;

  // Drag reordering. The strip's cell is the look of the dragging copy.
  XTabCell* cell() const { return cell_.get(); }
  // A new tab button showing the item, owned by the caller.
  XTabButton* tabWithItem(const XTabItemRef& item);
  // Places the tabs side by side over the view's full height, neighbouring
  // borders overlapping by one point.
  void layoutTabs(const std::vector<QWidget*>& tabs, QWidget* view);
  // Starts dragging the tab whose button got `press`; the following drags
  // and the release of that button move it among the others.
  void reorderTab(XToggleButton* pressedButton, QMouseEvent* press);
  void selectTab(XTabButton* /*sender*/) {}
  bool isReordering() const { return reorder_ != nullptr; }
  XTabButton* reorderDraggingCopy() const;
  const XTabItemRef& draggingTab() const { return draggingTab_; }
  void setDraggingTab(XTabItemRef item) { draggingTab_ = std::move(item); }

  bool notifiesOnPartialReorder() const { return notifiesOnPartialReorder_; }
  void setNotifiesOnPartialReorder(bool v) { notifiesOnPartialReorder_ = v; }

  QScrollArea* scrollView() const { return scrollView_; }
  QWidget* documentView() const { return documentView_; }
  QWidget* scrollViewContainer() const { return scrollViewContainer_; }
  QWidget* headerViewContainer() const { return headerViewContainer_; }
  QWidget* leftButtonsContainer() const { return leftButtonsContainer_; }
  XButton* scrollLeftButton() const { return scrollLeftButton_; }
  XButton* scrollRightButton() const { return scrollRightButton_; }
  XButton* menuButton() const { return menuButton_; }
  XButton* addButton() const { return addButton_; }
  // The menu last popped up by the menu button (while it is open).
  QMenu* shownMenu() const { return shownMenu_; }
  // The visible part of the document view, in its coordinates.
  QRect visibleRect() const;

  void XTabItemViewControllerSelectItem(XTabItemViewController* item) override;
  void XTabItemViewControllerCloseItem(XTabItemViewController* item) override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void configureSubviews();
  XTabItemRef refFor(const XTabItemViewController* item) const;
  void mouseEnteredItem(XTabItemViewController* item);
  void mouseExitedItem(XTabItemViewController* item);
  void scrollToX(int x);
  struct Reorder;
  bool reorderEvent(QEvent* event);
  void reorderDrag(int pointerX, bool first);
  void reorderEnd();
  std::vector<XTabItemRef> orderedItems() const;

  XTabDataSource* dataSource_ = nullptr;
  XTabDelegate* delegate_ = nullptr;
  std::vector<XTabItemRef> items_;
  QScrollArea* scrollView_ = nullptr;
  QPointer<QWidget> documentView_;
  QWidget* scrollViewContainer_ = nullptr;
  QWidget* headerViewContainer_ = nullptr;
  QWidget* leftButtonsContainer_ = nullptr;
  XButton* scrollLeftButton_ = nullptr;
  XButton* scrollRightButton_ = nullptr;
  XButton* menuButton_ = nullptr;
  XButton* addButton_ = nullptr;
  QPointer<QMenu> shownMenu_;
  QVariantAnimation* scrollAnimation_ = nullptr;
  std::function<void(XTabControl*)> addAction_;
  bool notifiesOnPartialReorder_ = false;
  std::unique_ptr<XTabCell> cell_;
  std::unique_ptr<Reorder> reorder_;
  XTabItemRef draggingTab_;
};

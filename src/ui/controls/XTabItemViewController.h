#pragma once
// One tab of a tab strip: a view with the tab's two-state button (showing the
// title) and a close button that the strip shows while the pointer is over it.

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

#include "ui/controls/XButton.h"
#include "ui/controls/XToggleButton.h"

class QWidget;
class XTabItemViewController;

class XTabItemViewControllerDelegate {
public:
  virtual void XTabItemViewControllerSelectItem(XTabItemViewController* item) = 0;
  virtual void XTabItemViewControllerCloseItem(XTabItemViewController* item) = 0;

protected:
  ~XTabItemViewControllerDelegate() = default;
};

class XTabItemViewController : public QObject {
public:
  static constexpr int kDefaultWidth = 120;
  static constexpr int kDefaultHeight = 24;

  explicit XTabItemViewController(QObject* parent = nullptr);
  ~XTabItemViewController() override;

  QWidget* view() const { return view_; }
  XToggleButton* itemButton() const { return itemButton_; }
  XButton* closeButton() const { return closeButton_; }

  int64_t tag() const { return tag_; }
  // Tags the close button, the item button and the controller alike.
  void setTag(int64_t tag);
  // The item button's title; empty without a button.
  QString title() const;
  // Sets it and widens the tab where the title needs more room than it has
  // (the title margin kept on both sides); a tab never narrows.
  void setTitle(const QString& title);
  // Room each side of the title: the close button's by default.
  static constexpr int kTitleMargin = 24;
  int titleMargin() const { return titleMargin_; }
  // For tabs that never close: the tab takes its title's width with this
  // margin each side, narrower than the default tab where the title is short.
  void setTitleMargin(int margin);

  XTabItemViewControllerDelegate* tabItemViewControllerDelegate() const { return delegate_; }
  void setTabItemViewControllerDelegate(XTabItemViewControllerDelegate* d) { delegate_ = d; }

  // Gives the tab button its on pair: its own two images, swapped.
  void viewDidLoad();

  // Actions of the two buttons.
  void itemButtonAction();
  void closeButtonAction();

private:
  // The title's width with the margin each side.
  int widthForTitle() const;

  QPointer<QWidget> view_;
  XToggleButton* itemButton_ = nullptr;
  XButton* closeButton_ = nullptr;
  int titleMargin_ = kTitleMargin;
  int64_t tag_ = 0;
  XTabItemViewControllerDelegate* delegate_ = nullptr;
};

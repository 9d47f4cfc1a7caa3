#pragma once
// A window holding a split view and nothing else; nothing opens it.

#include <QMainWindow>

class XSplitView;

class XTestWindow : public QMainWindow {
public:
  explicit XTestWindow(QWidget* parent = nullptr);
  XSplitView* splitViewController() const { return splitView_; }

private:
  XSplitView* splitView_;
};

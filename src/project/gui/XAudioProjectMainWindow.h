#pragma once
// The project window itself: it asks its controller before it closes and
// tells it when it does, and it never shows the unsaved mark (the project's
// edited state is the document's own business). The application puts its
// main menu into each new project window through the installer it sets.
//
// Main thread only.

#include <QMainWindow>
#include <functional>

class XAudioProjectMainWindow : public QMainWindow {
public:
  explicit XAudioProjectMainWindow(QWidget* parent = nullptr);

  // Runs for each project window made from now on, once it is built; none
  // by default (the window then has no menu bar).
  using MainMenuInstaller = std::function<void(XAudioProjectMainWindow&)>;
  static void setMainMenuInstaller(MainMenuInstaller installer);
  // Runs the installer for this window.
  void installMainMenu();

  // Answers whether the window may close; runs when it does.
  void setShouldClose(std::function<bool()> f) { shouldClose_ = std::move(f); }
  void setWillClose(std::function<void()> f) { willClose_ = std::move(f); }
  // Runs after every move and resize.
  void setFrameChanged(std::function<void()> f) { frameChanged_ = std::move(f); }

  // Runs when the window becomes the active one.
  void setBecameMain(std::function<void()> f) { becameMain_ = std::move(f); }
  // The layout-debugging overlay is never shown.
  void visualizeConstraints(const QObject* constraints);
  bool isDocumentEdited() const { return false; }

protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  std::function<bool()> shouldClose_;
  std::function<void()> willClose_;
  std::function<void()> frameChanged_;
  std::function<void()> becameMain_;
};

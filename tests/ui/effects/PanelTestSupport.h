#pragma once
// What the effect-panel suites share: the Qt application, a named child
// widget found as a test would look for it, and screenshots to look at.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>

namespace paneltest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "brev-uieffects-tests";
  static char* argv[] = {name, nullptr};
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

template <class T>
T* child(QWidget* root, const char* name) {
  T* w = root ? root->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  EXPECT_TRUE(w) << name;
  return w;
}

// With BREV_SCREENSHOT_DIR set, the window as a person sees it, to look at.
inline void keepScreenshot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("BREV_SCREENSHOT_DIR"))
    w->grab().save(QString::fromLocal8Bit(dir) + "/" + QString::fromLatin1(name) + ".png");
}

}  // namespace paneltest

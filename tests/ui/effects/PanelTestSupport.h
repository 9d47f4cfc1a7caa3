#pragma once
// What the effect-panel suites share: the Qt application and a named child
// widget found as a test would look for it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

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

}  // namespace paneltest

#pragma once
// The one application object of the shell's tests.

#include <QApplication>

namespace brevtest {

inline QApplication& shellApp() {
  static int argc = 1;
  static char name[] = "brev_app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

}  // namespace brevtest

#pragma once
// The application object the CD-layout GUI tests share.

#include <QApplication>

namespace cduitest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "brev-cdui-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

}  // namespace cduitest

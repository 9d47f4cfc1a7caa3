#pragma once
// The process's one QApplication for widget tests, made on first use under
// the program name given then (the name of a later call is not used).

#include <QApplication>

#include <string>

namespace brevtest {

inline QApplication& testApplication(const char* name) {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static int argc = 1;
  static std::string program = name;
  static char* argv[] = {program.data(), nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

}  // namespace brevtest

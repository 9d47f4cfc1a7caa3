#pragma once
// One QApplication for the whole program, made on first use, and a helper
// that saves a widget's picture into a folder for eyeballing.

#include <QApplication>
#include <QString>
#include <functional>

namespace brevtest {

QApplication& app();

// Runs `action` once the next modal widget is up (polled from a timer, so
// the test never blocks), giving it that widget.
void whenModal(std::function<void(QWidget*)> action);

}  // namespace brevtest

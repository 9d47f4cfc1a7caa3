#pragma once
// Accessible names for controls that show no title of their own: a slider,
// its value field and its stepper are named after the caption beside them.

#include <QString>
#include <QWidget>

#include <initializer_list>

class XControlNames {
public:
  // "BPM:" names each control "BPM"; a control already named keeps its name.
  static void nameAfter(const QString& caption, std::initializer_list<QWidget*> controls);
};

/*
 * Describes the object by its widget's class and address, or by "(gone)" and a null pointer once
 * the widget is destroyed.
 */
#include "ui/controls/XWidgetObject.h"

#include <cstdio>

std::string XWidgetObject::description() const {
  QWidget* w = widget_.data();
  char buf[160];
  std::snprintf(buf, sizeof buf, "<XWidgetObject %s %p>", w ? w->metaObject()->className() : "(gone)",
                static_cast<const void*>(w));
  return buf;
}

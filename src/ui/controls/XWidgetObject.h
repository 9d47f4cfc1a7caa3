#pragma once
// The object that stands for a widget in notifications and other object
// references: widgets belong to their Qt parents and cannot be reference
// counted themselves, so each control owns one of these and posts it as
// the notification's object. It forgets the widget when the widget goes.

#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfObject.h"

class XWidgetObject : public CfObject {
public:
  explicit XWidgetObject(QWidget* widget) : widget_(widget) {}

  // Null once the widget is destroyed.
  QWidget* widget() const { return widget_.data(); }
  template <class T>
  T* widgetAs() const {
    return dynamic_cast<T*>(widget_.data());
  }
  // The widget behind a notification's object, or null.
  template <class T>
  static T* from(const CfObject* object) {
    auto* w = dynamic_cast<const XWidgetObject*>(object);
    return w ? w->widgetAs<T>() : nullptr;
  }

  std::string description() const override;

private:
  QPointer<QWidget> widget_;
};

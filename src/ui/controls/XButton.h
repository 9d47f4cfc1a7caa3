#pragma once
// The system's base button: never shows an empty title, can carry a fixed
// title colour, takes the first click in an inactive window and can send a
// second action the moment the mouse goes down, before the ordinary one.

#include <QColor>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <optional>

class XButton : public QPushButton {
public:
  using Action = std::function<void(XButton* sender)>;

  explicit XButton(QWidget* parent = nullptr);
  explicit XButton(const QString& title, QWidget* parent = nullptr);

  // Empty becomes a single space; the colour, font and other attributes stay.
  virtual void setTitle(const QString& title);
  QString title() const { return text(); }
  QString stringValue() const { return text(); }
  virtual void setStringValue(const QString& s) { setTitle(s); }

  // The face under a light title colour.
  static inline const QColor kDarkFace = QColor(64, 64, 66);

  std::optional<QColor> titleTextColor() const { return titleTextColor_; }
  virtual void setTitleTextColor(std::optional<QColor> color);

  // The ordinary action, sent when a click is released inside the button.
  void setAction(Action action) { action_ = std::move(action); }
  const Action& action() const { return action_; }

  const Action& mouseDownAction() const { return mouseDownAction_; }
  void setMouseDownAction(Action action) { mouseDownAction_ = std::move(action); }
  QObject* mouseDownActionTarget() const { return mouseDownActionTarget_; }
  void setMouseDownActionTarget(QObject* target) { mouseDownActionTarget_ = target; }

  bool acceptsFirstMouse() const { return true; }

protected:
  void mousePressEvent(QMouseEvent* e) override;
  // The ordinary press handling, without the mouse-down action.
  void basePress(QMouseEvent* e) { QPushButton::mousePressEvent(e); }
  void applyTitleColor();

private:
  void commonInit();

  std::optional<QColor> titleTextColor_;
  Action action_;
  Action mouseDownAction_;
  QPointer<QObject> mouseDownActionTarget_;
};

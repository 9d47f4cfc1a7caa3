/*
 * Shows a message box whose answer depends on the order in which buttons were added, not on where
 * the style places them. addAlertButton records each button in buttons_, and runModal looks the
 * pressed one up there. The suppression check box is made on first need and afterwards only shown
 * or hidden.
 */
#include "ui/controls/XAlertBox.h"

#include <QCheckBox>
#include <QPushButton>

XAlertBox::XAlertBox(QWidget* parent) : QMessageBox(parent) { setIcon(QMessageBox::Warning); }

QAbstractButton* XAlertBox::addAlertButton(const QString& title) {
  // Roles only decide placement; the answer comes from the order of addition.
  const ButtonRole role = buttons_.empty() ? AcceptRole : buttons_.size() == 1 ? RejectRole : DestructiveRole;
  QPushButton* b = addButton(title, role);
  b->setObjectName(QStringLiteral("alertButton%1").arg(buttons_.size()));
  if (buttons_.empty()) setDefaultButton(b);
  if (buttons_.size() == 1) setEscapeButton(b);
  buttons_.push_back(b);
  return b;
}

int XAlertBox::runModal() {
  // Left without buttons, Qt would supply one of its own that buttons_ does not know.
  if (buttons_.empty()) addAlertButton(QStringLiteral("OK"));
  exec();
  QAbstractButton* pressed = clickedButton();
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == pressed) return kFirstButtonResponse + static_cast<int>(i);
  // Closed without a button: the escape button's answer, else the first.
  for (size_t i = 0; i < buttons_.size(); ++i)
    if (buttons_[i] == escapeButton()) return kFirstButtonResponse + static_cast<int>(i);
  return kFirstButtonResponse;
}

void XAlertBox::setShowsSuppressionButton(bool shows) {
  if (shows && !suppression_) {
    suppression_ = new QCheckBox(QStringLiteral("Do not show this message again"));
    suppression_->setObjectName(QStringLiteral("suppressionButton"));
    setCheckBox(suppression_);
  }
  if (suppression_) suppression_->setVisible(shows);
}

bool XAlertBox::showsSuppressionButton() const { return suppression_ && !suppression_->isHidden(); }

// Asking for the check box creates it hidden if needed, so the result is not null and nothing new
// appears in the alert.
QCheckBox* XAlertBox::suppressionButton() {
  if (!suppression_) {
    setShowsSuppressionButton(true);
    suppression_->setVisible(false);
  }
  return suppression_;
}

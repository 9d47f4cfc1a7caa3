#pragma once
// The alert object handed out by XAlert: a warning message box whose buttons
// answer 1000, 1001 and 1002 in the order they were added, with an optional
// do-not-show-again check box.

#include <QMessageBox>
#include <vector>

class QCheckBox;

class XAlertBox : public QMessageBox {
public:
  static constexpr int kFirstButtonResponse = 1000;

  explicit XAlertBox(QWidget* parent = nullptr);

  // Adds the next button; the first one is the default button.
  QAbstractButton* addAlertButton(const QString& title);
  const std::vector<QAbstractButton*>& alertButtons() const { return buttons_; }

  // Shows the alert modally; answers 1000 + the index of the pressed button.
  int runModal();

  void setShowsSuppressionButton(bool shows);
  bool showsSuppressionButton() const;
  QCheckBox* suppressionButton();

private:
  std::vector<QAbstractButton*> buttons_;
  QCheckBox* suppression_ = nullptr;
};

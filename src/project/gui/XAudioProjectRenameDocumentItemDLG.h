#pragma once
// The rename sheet of the documents list: a prompt line and the editable
// new title, with OK (response 1000) and Cancel (1001), window-modal over
// the project window.

#include <QDialog>
#include <QPointer>
#include <cstdint>

#include "project/XAudioDocsListInterfaces.h"

class QLabel;
class QLineEdit;
class QPushButton;

class XAudioProjectRenameDocumentItemDLG : public QDialog {
public:
  static constexpr int kOKResponse = 1000;
  static constexpr int kCancelResponse = 1001;

  explicit XAudioProjectRenameDocumentItemDLG(QWidget* ownerWindow);

  QWidget* ownerWindow() const { return ownerWindow_; }
  QLineEdit* itemNewTitle() const { return itemNewTitle_; }
  QLabel* text() const { return text_; }
  QPushButton* okButtonControl() const { return ok_; }
  QPushButton* cancelButtonControl() const { return cancel_; }
  int64_t userChoice() const { return userChoice_; }
  void setUserChoice(int64_t v) { userChoice_ = v; }

  // End the sheet with 1000 or 1001.
  void okButton();
  void cancelButton();

private:
  QPointer<QWidget> ownerWindow_;
  QLineEdit* itemNewTitle_;
  QLabel* text_;
  QPushButton* ok_;
  QPushButton* cancel_;
  int64_t userChoice_ = 0;
};

// Runs the rename sheet over the project window for the documents list.
class XAudioProjectRenameSheet : public XAudioDocsListRenameSheet {
public:
  explicit XAudioProjectRenameSheet(QWidget* projectWindow) : projectWindow_(projectWindow) {}
  int64_t runRenameSheet(const std::string& prompt, std::string* newTitle) override;
  // The dialog of the current rename (kept until the next one).
  XAudioProjectRenameDocumentItemDLG* renameDocumentItemDLG() const { return dialog_; }

private:
  QPointer<QWidget> projectWindow_;
  QPointer<XAudioProjectRenameDocumentItemDLG> dialog_;
};

#pragma once
// The Open command's panel: one existing file, a project package or an
// audio file. A package is a folder to the file system; the panel offers it
// as one document and never browses into it.

#include <QFileDialog>
#include <string>
#include <vector>

class XDocumentOpenPanel : public QFileDialog {
public:
  explicit XDocumentOpenPanel(QWidget* parent = nullptr);

  // Runs modally: QDialog::Accepted with a choice, else Rejected.
  int runModal();
  std::vector<std::string> chosenPaths() const { return chosen_; }

  void accept() override;

private:
  // A package the person opened or chose: taken as the choice.
  bool takePackage(const QString& path);

  std::vector<std::string> chosen_;
};

#pragma once
// Keeps a table's columns within its width: each column keeps the width it
// was given while they all fit; where they do not, the columns give up the
// room above what their titles and visible cells need, each in proportion
// to what it has to spare, so that no scroll bar is needed while the table
// can hold them at all. A column the person resizes keeps that width as its
// own.

#include <QObject>
#include <QPointer>
#include <vector>

class QTableView;

class XTableColumnFitter : public QObject {
public:
  // Takes the table's present column widths as the widths to keep; the
  // fitter lives as long as the table.
  static XTableColumnFitter* install(QTableView* table);

  // The least width of a column: its title and its visible cells whole.
  int leastWidth(int column) const;
  void fit();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  explicit XTableColumnFitter(QTableView* table);

  QPointer<QTableView> table_;
  std::vector<int> wanted_;
  bool fitting_ = false;
};

#pragma once
// The tables, trees and lists as a screen reader sees them: the toolkit's own
// interface answers every question about a cell that exists, and a row,
// column or index that does not (a client's count older than the rows) is
// answered with an empty cell that is not selected and has no extents, where
// the toolkit answers nothing and its AT-SPI bridge reads through the null.

class XItemViewAccessible {
public:
  // Installs the interface for every QTableView, QTreeView and QListView,
  // the toolkit's own views inside our windows (file dialogs, completion
  // lists) included. Once per process; later calls do nothing.
  static void install();
};

#pragma once
// The rows of the batch file table: one row per batch item, the columns by
// their identifiers, each cell's text made from the item and the batch
// processor's x-axis unit, and the selection fields' texts parsed back to
// frames. Edits go to the batch window controller, never to the item.
//
// Main thread only; the batch processor is held weakly.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>

#include "platform/corefoundation/CfRef.h"

class XBatchProcessor;
class XBatchProcessorGUI;
class XBatchProcessorItem;

class XBatchProcessorFileTableModel : public QAbstractTableModel {
public:
  // Column identifiers, in the table's order.
  static const char* const kColumns[];
  static int columnCount();
  static int columnOf(const char* identifier);

  explicit XBatchProcessorFileTableModel(XBatchProcessorGUI* gui);

  // Resets the rows from the batch processor (the table's reload).
  void reload();

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  // The cell text of a column for an item, and whether its field is editable.
  static QString cellText(const XBatchProcessor& batch, const XBatchProcessorItem& item, int64_t row,
                          const char* identifier, bool* editable = nullptr);
  // A selection field's text as frames at the rate, by the x-axis unit.
  static uint64_t textToFrames(const QString& text, double sampleRate, int64_t xAxisUnit);

private:
  XBatchProcessorGUI* gui_;
};

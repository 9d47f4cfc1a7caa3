#include "ui/controls/XTableColumnFitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTimer>
#include <algorithm>

XTableColumnFitter* XTableColumnFitter::install(QTableView* table) {
  if (!table) return nullptr;
  // One per table.
  for (QObject* child : table->children())
    if (auto* fitter = dynamic_cast<XTableColumnFitter*>(child)) return fitter;
  return new XTableColumnFitter(table);
}

XTableColumnFitter::XTableColumnFitter(QTableView* table) : QObject(table), table_(table) {
  QHeaderView* header = table->horizontalHeader();
  for (int c = 0; c < header->count(); ++c) wanted_.push_back(header->sectionSize(c));
  table->viewport()->installEventFilter(this);
  QObject::connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
    if (fitting_ || column < 0) return;
    if (column >= int(wanted_.size())) wanted_.resize(column + 1, size);
    wanted_[column] = size;
  });
  // New rows may need more room; the fit waits until they are laid out.
  if (QAbstractItemModel* model = table->model()) {
    auto later = [this] { QTimer::singleShot(0, this, [this] { fit(); }); };
    QObject::connect(model, &QAbstractItemModel::modelReset, this, later);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, this, later);
  }
}

int XTableColumnFitter::leastWidth(int column) const {
  QHeaderView* header = table_->horizontalHeader();
  const QString title = header->model() ? header->model()->headerData(column, Qt::Horizontal).toString() : QString();
  const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  const int forTitle = header->fontMetrics().horizontalAdvance(title) + margin + 2;
  // The visible cells: their texts whole; a cell's own control keeps no
  // more than the width it was given.
  int forCells = 0;
  const QAbstractItemModel* model = table_->model();
  const int first = std::max(0, table_->rowAt(0));
  int last = table_->rowAt(table_->viewport()->height() - 1);
  if (last < 0 && model) last = model->rowCount() - 1;
  QStyleOptionViewItem option;
  option.initFrom(table_->viewport());
  option.font = table_->font();
  option.fontMetrics = table_->fontMetrics();
  for (int row = first; model && row <= last; ++row) {
    const QModelIndex index = model->index(row, column);
    if (QWidget* cell = table_->indexWidget(index)) {
      const size_t c = size_t(column);
      forCells = std::max(forCells, std::min(cell->sizeHint().width(), c < wanted_.size() ? wanted_[c] : 0));
    } else if (QAbstractItemDelegate* delegate = table_->itemDelegateForIndex(index)) {
      forCells = std::max(forCells, delegate->sizeHint(option, index).width());
    }
  }
  return std::max({forTitle, forCells, header->minimumSectionSize()});
}

void XTableColumnFitter::fit() {
  if (!table_ || fitting_) return;
  QHeaderView* header = table_->horizontalHeader();
  const int n = header->count();
  if (n == 0) return;
  wanted_.resize(n, header->defaultSectionSize());
  std::vector<int> least(n), width(n);
  int sumWanted = 0, spare = 0;
  for (int c = 0; c < n; ++c) {
    if (header->isSectionHidden(c)) continue;
    least[c] = leastWidth(c);
    // The stretched last column asks only what it needs; it takes what is left.
    width[c] = header->stretchLastSection() && c == n - 1 ? least[c] : std::max(wanted_[c], least[c]);
    sumWanted += width[c];
    spare += width[c] - least[c];
  }
  const int room = table_->viewport()->width();
  const int over = sumWanted - room;
  if (over > 0 && spare > 0) {
    // Each column gives in proportion to its spare room; the rounding's
    // remainder comes off the columns in order.
    const double share = std::min(1.0, double(over) / spare);
    int left = std::min(over, spare);
    for (int c = 0; c < n; ++c) {
      const int give = std::min(int(double(width[c] - least[c]) * share), left);
      width[c] -= give;
      left -= give;
    }
    for (int c = 0; c < n && left > 0; ++c) {
      const int give = std::min(width[c] - least[c], left);
      width[c] -= give;
      left -= give;
    }
  }
  fitting_ = true;
  // A stretched last column is set to its least too: the header stretches
  // it over what is left and never below the size set.
  for (int c = 0; c < n; ++c)
    if (!header->isSectionHidden(c)) header->resizeSection(c, width[c]);
  fitting_ = false;
}

bool XTableColumnFitter::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a table being destroyed still sends its viewport's
  // events, and is no table any more for the pointer's cast.
  if (event->type() == QEvent::Resize && table_ && watched == table_->viewport()) fit();
  return QObject::eventFilter(watched, event);
}

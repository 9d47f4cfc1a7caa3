/*
 * Turns batch items into table cells on demand and sends edits back as plain text. The model
 * stores no rows: each query fetches the batch processor from the window controller and looks the
 * item up by row, so a missing processor gives an empty table. The same function makes a cell's
 * text and decides whether it can be edited, which keeps display and flags in agreement. An edit
 * goes from setData to the controller, and textToFrames converts typed positions back to frames by
 * the unit used for display.
 */
#include "batch/gui/XBatchProcessorFileTableModel.h"

#include <QColor>
#include <cstring>

#include "batch/XBatchProcessor.h"
#include "batch/gui/XBatchProcessorGUI.h"
#include "core/ReportError.h"
#include "core/XFileUtilities.h"
#include "core/XUtilities.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"

namespace {

// Matched to kColumns by position, 13 entries each. headerData checks its index against the size
// of kColumns only, so a column added there needs a title here at the same place.
const char* const kTitles[] = {"",       "#",   "Name",  "Format",     "Rate", "Bits", "Ch",
                               "Length", "Sel", "Start", "Sel Length", "End",  "Path"};

// An empty conversion result becomes a dash and sets ok to false, which cellText uses to make a
// selection field read-only.
QString timeText(int64_t frames, double rate, int64_t unit, bool* ok) {
  const std::string t = XUtilities::framesToTime(frames, static_cast<float>(rate), unit);
  *ok = !t.empty();
  return t.empty() ? QStringLiteral("-") : QString::fromStdString(t);
}

QString missing(const char* what) {
  ReportError(what, FourCharCode("iErr"));
  return QStringLiteral("-");
}

}  // namespace

const char* const XBatchProcessorFileTableModel::kColumns[] = {"speaker",   "fileID",   "name",   "format",    "rate",
                                                               "bits",      "channels", "length", "useRegion", "start",
                                                               "rgnLength", "end",      "path"};

int XBatchProcessorFileTableModel::columnCount() { return static_cast<int>(std::size(kColumns)); }

int XBatchProcessorFileTableModel::columnOf(const char* identifier) {
  for (int c = 0; c < columnCount(); ++c)
    if (std::strcmp(kColumns[c], identifier) == 0) return c;
  return -1;
}

XBatchProcessorFileTableModel::XBatchProcessorFileTableModel(XBatchProcessorGUI* gui) : gui_(gui) {}

// Nothing is cached here, so an empty reset is enough to make the views ask for every row again.
void XBatchProcessorFileTableModel::reload() {
  beginResetModel();
  endResetModel();
}

int XBatchProcessorFileTableModel::rowCount(const QModelIndex& parent) const {
  // A valid parent means a cell, and cells of a flat table have no children.
  if (parent.isValid()) return 0;
  Ref<XBatchProcessor> batch = gui_->batchProcessor();
  return batch ? static_cast<int>(batch->numOfAudioFiles()) : 0;
}

int XBatchProcessorFileTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : columnCount();
}

QString XBatchProcessorFileTableModel::cellText(const XBatchProcessor& batch, const XBatchProcessorItem& item,
                                                int64_t row, const char* id, bool* editable) {
  // Cleared before any branch returns, so a column is read-only unless its own branch says
  // otherwise.
  if (editable) *editable = false;
  const double rate = static_cast<double>(static_cast<float>(item.itemSampleRate()));
  const int64_t unit = batch.xAxisUnit();
  const std::string_view c(id);
  if (c == "speaker") return item.itemProcessed() ? QStringLiteral("\u2713") : QString();
  // Row numbers are shown from one and padded to three digits: row 0 gives 001, row 41 gives 042.
  if (c == "fileID") return QString::asprintf("%03ld", static_cast<long>(row + 1));
  if (c == "name") {
    if (editable) *editable = true;
    return item.itemName() ? QString::fromStdString(item.itemName()->toUTF8())
                           : missing("fileName is nil in [XBatchProcessorGUI viewForTableColumn]");
  }
  if (c == "format")
    return item.itemFormat() ? QString::fromStdString(item.itemFormat()->toUTF8())
                             : missing("format is nil in [XBatchProcessorGUI viewForTableColumn]");
  if (c == "rate")
    return item.itemSampleRate() > 0 ? QString::asprintf("%ld Hz", static_cast<long>(rate)) : QStringLiteral("-");
  if (c == "bits") {
    // A negative count marks a float format: -32 is shown as 32f, 24 as 24, and 0 as a dash.
    const int64_t b = item.itemNumOfBits();
    if (b == 0) return QStringLiteral("-");
    return b > 0 ? QString::asprintf("%ld", static_cast<long>(b)) : QString::asprintf("%ldf", static_cast<long>(-b));
  }
  if (c == "channels") return QString::asprintf("%ld", static_cast<long>(item.itemNumOfChannels()));
  bool ok = false;
  if (c == "length") return timeText(item.itemNumOfFrames(), rate, unit, &ok);
  if (c == "useRegion") return item.useAllFileLength() ? QStringLiteral("-") : QStringLiteral("Y");
  if (c == "start" || c == "rgnLength" || c == "end") {
    if (item.useAllFileLength()) return QStringLiteral("-");
    // Without a selection object the start is frame 0, while length and end both show the item's
    // whole length. The 44100 stands in when the item's own rate is not used, so frame 0 is still
    // converted with a nonzero rate.
    int64_t frames = 0;
    double at = 44100.0;
    if (const auto& sel = item.itemAudioSelection()) {
      frames = static_cast<int64_t>(c == "start" ? sel->start() : c == "end" ? sel->end() : sel->length());
      at = rate;
    } else if (c != "start" && item.itemSampleRate() > 0) {
      frames = item.itemNumOfFrames();
      at = rate;
    }
    const QString t = timeText(frames, at, unit, &ok);
    // A field whose time could not be shown is not offered for editing either.
    if (editable) *editable = ok;
    return t;
  }
  if (c == "path") {
    Ref<XAudioDocsListController> list = batch.docsListController();
    if (list && list->isAudioFileImportedIntoProject(item.itemURL().get()))
      return QStringLiteral("Imported into Project.");
    const std::string p = item.itemURL() ? XFileUtilities::fullPathName(item.itemURL().get()) : std::string();
    return p.empty() ? missing("path is nil in [XBatchProcessorGUI viewForTableColumn]") : QString::fromStdString(p);
  }
  return {};
}

// Reads the text by unit: a time string for 0, frames for 1, milliseconds for 2, seconds for 3 and
// CD time for 4. With unit 3, "1.5" becomes 1500 milliseconds before the rate is applied. Text
// that does not parse as a number gives 0 in units 1 to 3, and an unknown unit gives 0 as well.
uint64_t XBatchProcessorFileTableModel::textToFrames(const QString& text, double r, int64_t unit) {
  const std::string s = text.trimmed().toStdString();
  double frames = 0;
  switch (unit) {
    case 0: frames = XUtilities::msecToFrames(static_cast<double>(XUtilities::timeToMSecs(s)), r); break;
    case 1: frames = static_cast<double>(text.trimmed().toLongLong()); break;
    case 2: frames = XUtilities::msecToFrames(static_cast<double>(text.trimmed().toLongLong()), r); break;
    case 3: frames = XUtilities::msecToFrames(text.trimmed().toDouble() * 1000.0, r); break;
    case 4: frames = static_cast<double>(XUtilities::cdTimeToFrames(s, r)); break;
    default: return 0;
  }
  // Converting a negative double to an unsigned integer is undefined, so anything not above zero
  // ends as 0.
  return frames > 0 ? static_cast<uint64_t>(frames) : 0;
}

QVariant XBatchProcessorFileTableModel::data(const QModelIndex& index, int role) const {
  Ref<XBatchProcessor> batch = gui_->batchProcessor();
  if (!batch || !index.isValid()) return {};
  Ref<XBatchProcessorItem> item = batch->batchProcessorItemByIndex(index.row());
  if (!item) return {};
  const char* id = kColumns[index.column()];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: return cellText(*batch, *item, index.row(), id);
    case Qt::ToolTipRole: return std::string_view(id) == "path" ? cellText(*batch, *item, index.row(), id) : QVariant();
    case Qt::ForegroundRole: return QColor::fromRgbF(0.9f, 0.9f, 0.9f);
    case Qt::TextAlignmentRole:
      return std::string_view(id) == "name" || std::string_view(id) == "path"
                 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                 : QVariant(Qt::AlignCenter);
    default: return {};
  }
}

QVariant XBatchProcessorFileTableModel::headerData(int section, Qt::Orientation o, int role) const {
  if (o != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
  return QString::fromLatin1(kTitles[section]);
}

Qt::ItemFlags XBatchProcessorFileTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index) | Qt::ItemIsDragEnabled;
  // The invalid index stands for the table itself. Only it accepts drops, so a drop lands between
  // or below rows and not on a cell.
  if (!index.isValid()) return f | Qt::ItemIsDropEnabled;
  Ref<XBatchProcessor> batch = gui_->batchProcessor();
  Ref<XBatchProcessorItem> item = batch ? batch->batchProcessorItemByIndex(index.row()) : Ref<XBatchProcessorItem>();
  bool editable = false;
  // The text is thrown away; the call is made for the editable flag alone.
  if (item) cellText(*batch, *item, index.row(), kColumns[index.column()], &editable);
  return editable ? f | Qt::ItemIsEditable : f;
}

bool XBatchProcessorFileTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid()) return false;
  const std::string_view id(kColumns[index.column()]);
  const QString text = value.toString();
  const int64_t row = index.row();
  if (id == "name")
    gui_->renameBatchProcessorItem(row, text);
  else if (id == "start")
    gui_->setBatchProcessorItemSelStart(row, text);
  else if (id == "end")
    gui_->setBatchProcessorItemSelEnd(row, text);
  else if (id == "rgnLength")
    gui_->setBatchProcessorItemSelLength(row, text);
  else
    return false;
  // Reached only for the four editable columns, since the others have returned false by now.
  gui_->selectItem(row, false);
  return true;
}

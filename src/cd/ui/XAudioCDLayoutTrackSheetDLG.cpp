/*
 * Runs the modal window that shows the track sheet page and sends it to a printer, a PDF or an RTF
 * file. setAudioCDLayout gives the window a new view controller and puts that controller's page
 * into the scroll area; the export buttons then go through a save panel to exportAsPDF or
 * exportAsRTF, while printing calls exportAsPDF directly. Both PDF and print output are drawn by
 * printView, which scales the page and cuts it into slices. The layout is held weakly, so code
 * that needs it locks it first. Cancelling or completing an export stores the remembered values
 * before the modal run ends.
 */
#include "cd/ui/XAudioCDLayoutTrackSheetDLG.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

#include "cd/layout/XAudioCDLayout.h"
#include "cd/layout/XAudioCDLayoutDialogs.h"
#include "cd/ui/XAudioCDLayoutSheet.h"
#include "cd/ui/XAudioCDLayoutTrackSheetViewController.h"
#include "cd/ui/XRTFTextWriter.h"
#include "core/CXException.h"
#include "core/ReportError.h"
#include "platform/foundation/FileFailureText.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/SystemLog.h"
#include "ui/controls/XAfterDialog.h"
#include "ui/controls/XScreenFit.h"
#include "ui/controls/XCancelOnCloseDialog.h"
#include "ui/controls/XTableView.h"

namespace {

constexpr const char kTrackSheetFailure[] = "Sorry, it was not possible to complete the operation.";

// One state shared by all sheets of the process: windowDidLoad reads it into the check box, and
// saveDefaults and resetRememberedValues write it.
bool& trackSheetFitsVertically() {
  static bool on = true;
  return on;
}

// The page's rows as spans of page coordinates, so no page break cuts one.
std::vector<std::pair<int, int>> trackSheetRowSpans(QWidget* page) {
  // The spans are in page units, the same as top and bottom in printView, so they can be compared
  // there without scaling.
  std::vector<std::pair<int, int>> spans;
  for (XTableView* t : page->findChildren<XTableView*>()) {
    if (!t->model()) continue;
    // Row positions are relative to the viewport, which starts below the table's header, so the
    // viewport and not the table is mapped to the page.
    const int top = t->viewport()->mapTo(page, QPoint(0, 0)).y();
    for (int r = 0; r < t->model()->rowCount(); ++r)
      spans.emplace_back(top + t->rowViewportPosition(r), top + t->rowViewportPosition(r) + t->rowHeight(r));
  }
  return spans;
}

// Draws a part of the page at the painter's origin. A widget rendered
// straight onto a printer becomes a bitmap: for a printer it is recorded as
// a picture first, so its texts and lines stay vector drawing there too.
void trackSheetDrawSlice(QPainter& painter, QWidget* page, const QRect& slice) {
  const QWidget::RenderFlags flags = QWidget::DrawWindowBackground | QWidget::DrawChildren;
  // A QPdfWriter is not of device type Printer, so PDF export takes this direct path; only a
  // QPrinter goes through the recording.
  if (painter.device()->devType() != QInternal::Printer) {
    page->render(&painter, QPoint(), QRegion(slice), flags);
    return;
  }
  QPicture picture;
  {
    QPainter recorder(&picture);
    page->render(&recorder, QPoint(), QRegion(slice), flags);
  }
  // The replay scales from the picture's resolution to the printer's; the
  // caller's transform already does. (Asked of an empty picture: a full one
  // measures its whole content.)
  static const QPicture empty;
  painter.save();
  // For example, with a 96 dpi picture and a 1200 dpi printer the replay enlarges by 12.5 and this
  // factor of 0.08 cancels it, leaving just the scale that printView set.
  painter.scale(double(empty.logicalDpiX()) / painter.device()->logicalDpiX(),
                double(empty.logicalDpiY()) / painter.device()->logicalDpiY());
  painter.drawPicture(QPoint(0, 0), picture);
  painter.restore();
}

// Used for the PDF export only; when printing, the paper comes from the QPrinter and its dialog.
// Letter is chosen for the US system alone, so a locale with UK imperial units still gets A4.
QPageSize trackSheetPaper() {
  return QPageSize(QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4);
}

}  // namespace

// Builds the window with its scroll area and button row, but no page: that comes with
// setAudioCDLayout. windowDidLoad runs last because it sets the check box made here.
XAudioCDLayoutTrackSheetDLG::XAudioCDLayoutTrackSheetDLG(QWidget* owner) {
  window_ = std::make_unique<XCancelOnCloseDialog>(owner, [this] { cancelButton(); });
  window_->setObjectName(QStringLiteral("XAudioCDLayoutTrackSheetDLG"));
  window_->setWindowTitle(brevCDLocalized("Track Sheet"));
  window_->setWindowModality(Qt::ApplicationModal);
  window_->resize(1020, 840);
  auto* column = new QVBoxLayout(window_.get());
  pageViewContainer_ = new QScrollArea(window_.get());
  pageViewContainer_->setObjectName(QStringLiteral("pageViewContainer"));
  // The page takes the container's width and keeps its own height.
  pageViewContainer_->setWidgetResizable(true);
  pageViewContainer_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(pageViewContainer_, 1);

  auto* buttons = new QHBoxLayout;
  resizetoFitVertically_ = new QCheckBox(brevCDLocalized("Fit vertically on one page"), window_.get());
  resizetoFitVertically_->setObjectName(QStringLiteral("resizetoFitVertically"));
  buttons->addWidget(resizetoFitVertically_);
  buttons->addStretch(1);
  // The window is the connection's context object, so the captured `this` is not used once the
  // window is gone, and the destructor destroys the window while the object still exists.
  auto button = [this, buttons](const char* name, const char* title, void (XAudioCDLayoutTrackSheetDLG::*action)()) {
    auto* b = new QPushButton(brevCDLocalized(title), window_.get());
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Return typed in one of
    // the page's text fields could press Cancel or start an export.
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, window_.get(), [this, action] { (this->*action)(); });
    buttons->addWidget(b);
    return b;
  };
  button("cancelButton", "Cancel", &XAudioCDLayoutTrackSheetDLG::cancelButton);
  button("printButton", "Print...", &XAudioCDLayoutTrackSheetDLG::printButton);
  button("exportAsRTFButton", "Export as RTF...", &XAudioCDLayoutTrackSheetDLG::exportAsRTFButton);
  button("exportAsPDFButton", "Export as PDF...", &XAudioCDLayoutTrackSheetDLG::exportAsPDFButton);
  column->addLayout(buttons);
  windowDidLoad();
}

XAudioCDLayoutTrackSheetDLG::~XAudioCDLayoutTrackSheetDLG() {
  // The page belongs to the view controller, whose destructor deletes it; taking it out first ends
  // the scroll area's ownership.
  if (pageViewContainer_) pageViewContainer_->takeWidget();
  trackSheetViewController_.reset();
  // Gone now, not later: a window left for deletion could still be the
  // active window the next sheet takes as its owner.
  window_.reset();
}

QScrollArea* XAudioCDLayoutTrackSheetDLG::pageViewContainer() const { return pageViewContainer_; }
QCheckBox* XAudioCDLayoutTrackSheetDLG::resizetoFitVertically() const { return resizetoFitVertically_; }
QFileDialog* XAudioCDLayoutTrackSheetDLG::exportPanel() const { return exportPanel_; }

void XAudioCDLayoutTrackSheetDLG::install() {
  XAudioCDLayoutDialogs::shared().trackSheet = [](XAudioCDLayout& layout) {
    // The owner is looked up when the sheet is opened, not when the slot is filled. A hidden
    // active window is passed over, and the sheet then has no parent.
    QWidget* owner = QApplication::activeWindow();
    runForLayout(layout, owner && owner->isVisible() ? owner : nullptr);
  };
}

// The sheet lives on the stack for the whole modal run, so its window and page are destroyed
// before the caller gets the code that was passed to done().
int XAudioCDLayoutTrackSheetDLG::runForLayout(XAudioCDLayout& layout, QWidget* owner) {
  XAudioCDLayoutTrackSheetDLG sheet(owner);
  sheet.setAudioCDLayout(Ref<XAudioCDLayout>::retain(&layout));
  const int code = sheet.runModal();
  sheet.window()->hide();
  return code;
}

void XAudioCDLayoutTrackSheetDLG::resetRememberedValues() { trackSheetFitsVertically() = true; }

void XAudioCDLayoutTrackSheetDLG::windowDidLoad() { resizetoFitVertically_->setChecked(trackSheetFitsVertically()); }

Ref<XAudioCDLayout> XAudioCDLayoutTrackSheetDLG::audioCDLayout() const { return audioCDLayout_.lock(); }

void XAudioCDLayoutTrackSheetDLG::setAudioCDLayout(const Ref<XAudioCDLayout>& layout) {
  audioCDLayout_ = layout;
  // The old page must leave the scroll area before the next line replaces the controller, which
  // deletes that page with it.
  if (pageViewContainer_->widget()) pageViewContainer_->takeWidget();
  trackSheetViewController_ = std::make_unique<XAudioCDLayoutTrackSheetViewController>();
  QWidget* page = trackSheetViewController_->view();
  // The controller fills the page and fixes its size before the scroll area receives it, so
  // resizePageView can rely on the page's minimum height.
  trackSheetViewController_->setAudioCDLayout(layout);
  pageViewContainer_->setWidget(page);
  resizePageView();
}

void XAudioCDLayoutTrackSheetDLG::resizePageView() {
  QWidget* page = pageViewContainer_ ? pageViewContainer_->widget() : nullptr;
  if (!page) return;
  // The controller gives the page a fixed height, so its minimum height is its full height. The
  // width may stay larger than the minimum but is not let below it.
  page->resize(std::max(page->width(), page->minimumWidth()), page->minimumHeight());
}

int XAudioCDLayoutTrackSheetDLG::runModal() {
  // The page scrolls; the window and its buttons stay on the screen.
  XScreenFit::fitAndCentre(window_.get(), window_->parentWidget());
  return window_->exec();
}

// Keeps the page's four remembered texts and the check box for the next sheet. Printing does not
// call this; the values are stored when the window is later cancelled or an export completes.
void XAudioCDLayoutTrackSheetDLG::saveDefaults() {
  if (trackSheetViewController_) trackSheetViewController_->saveDefaults();
  trackSheetFitsVertically() = resizetoFitVertically_->isChecked();
}

void XAudioCDLayoutTrackSheetDLG::end(int code) { window_->done(code); }

void XAudioCDLayoutTrackSheetDLG::cancelButton() {
  saveDefaults();
  end(kCancelled);
}

// Takes errno values from the file calls as well as CXException codes. An empty path, as when
// printing, gives an empty folder, and if the layout has gone there is no alert.
void XAudioCDLayoutTrackSheetDLG::showFailure(int32_t code, const QString& path) {
  const std::string folder = path.isEmpty() ? std::string() : QFileInfo(path).absolutePath().toStdString();
  if (Ref<XAudioCDLayout> layout = audioCDLayout())
    layout->showAlert(kTrackSheetFailure, code, FileFailureReason(code, folder), nullptr);
}

// Returns at once while a save panel is still open. The panel pointer is a QPointer, so it becomes
// null when the panel is deleted and the next export can start.
void XAudioCDLayoutTrackSheetDLG::exportAs(bool pdf) {
  if (!trackSheetViewController_ || exportPanel_) return;
  trackSheetViewController_->view()->repaint();
  // A title such as "Side A/B" is suggested as "Side A-B.pdf"; an empty or blank one becomes
  // "Untitled.pdf".
  QString name = trackSheetViewController_->audioCDTitle().trimmed();
  // A title is a file name here, never a path.
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  if (name.isEmpty()) name = QStringLiteral("Untitled");
  const QString type = pdf ? QStringLiteral("pdf") : QStringLiteral("rtf");
  auto* panel = new QFileDialog(window_.get());
  exportPanel_ = panel;
  panel->setObjectName(QStringLiteral("XAudioCDLayoutTrackSheetExportPanel"));
  panel->setOption(QFileDialog::DontUseNativeDialog, true);
  panel->setWindowModality(Qt::WindowModal);
  panel->setAcceptMode(QFileDialog::AcceptSave);
  panel->setFileMode(QFileDialog::AnyFile);
  panel->setWindowTitle(brevCDLocalized("Export AudioCD Sheet As:"));
  panel->setLabelText(QFileDialog::FileName, brevCDLocalized("Export AudioCD Sheet As:"));
  panel->setNameFilter(pdf ? QStringLiteral("PDF (*.pdf)") : QStringLiteral("RTF (*.rtf)"));
  panel->setDefaultSuffix(type);
  panel->selectFile(name + QLatin1Char('.') + type);
  QObject::connect(panel, &QFileDialog::finished, window_.get(), [this, panel, pdf](int result) {
    // The chosen files are read while the panel still exists and are copied into the callback,
    // which therefore does not need the panel.
    const QStringList files = panel->selectedFiles();
    afterDialog(
        panel,
        [this, pdf, result, files] {
          if (result != QDialog::Accepted || files.isEmpty()) return;  // the window stays open
          // A PDF that could not be made leaves the window open (the alert
          // said so); an RTF run ends either way.
          if (pdf && !exportAsPDF(files.front(), false)) return;
          if (!pdf) exportAsRTF(files.front());
          saveDefaults();
          end(kExported);
        },
        window_.get());
  });
  panel->open();
}

// Returns false for a page without size, a painter that can't start, a failed page change or a
// failed end. The page must already have its final size, because the scale comes from its current
// width and height.
bool XAudioCDLayoutTrackSheetDLG::printView(QWidget* page, QPagedPaintDevice& printer, bool fitVertically) {
  if (!page || page->width() <= 0 || page->height() <= 0) return false;
  const QRectF paper(0, 0, printer.width(), printer.height());
  const double w = page->width(), h = page->height();
  // Example: a page of 1000 x 3000 on paper of 2000 x 2800 gives scale 2, so one sheet holds 1400
  // page units. Fitted vertically, 3000 x 2 exceeds 2800, the scale drops to about 0.933 and the
  // whole page goes on one sheet.
  double scale = paper.width() / w;
  if (fitVertically && h * scale > paper.height()) scale = paper.height() / h;
  const double pageHeight = paper.height() / scale;  // in page units
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // After a vertical fit pageHeight equals h apart from rounding; the half unit keeps such a page
  // from spilling onto a second sheet.
  if (h <= pageHeight + 0.5) {
    painter.translate((paper.width() - w * scale) / 2.0, (paper.height() - h * scale) / 2.0);
    painter.scale(scale, scale);
    trackSheetDrawSlice(painter, page, page->rect());
    return painter.end();
  }
  const std::vector<std::pair<int, int>> rows = trackSheetRowSpans(page);
  int top = 0;
  bool first = true;
  while (top < int(h)) {
    int bottom = int(std::floor(top + pageHeight));
    if (bottom < int(h)) {
      // Back to the start of a row the break would cut.
      for (const auto& [rowTop, rowBottom] : rows)
        if (rowTop < bottom && rowBottom > bottom && rowTop > top) bottom = std::min(bottom, rowTop);
    }
    bottom = std::min(bottom, int(h));
    // The first sheet is already open after painter.begin, so newPage is called only ahead of
    // later slices.
    if (!first && !printer.newPage()) return false;
    first = false;
    painter.save();
    painter.scale(scale, scale);
    trackSheetDrawSlice(painter, page, QRect(0, top, int(w), bottom - top));
    painter.restore();
    top = bottom;
  }
  return painter.end();
}

// Prints or writes the page, with errors collected in one catch that logs and shows the alert.
// With `print` and no path the output goes to the printer; with `print` and a path QPrinter writes
// a PDF to the aside file. Without `print` a path is required.
bool XAudioCDLayoutTrackSheetDLG::exportAsPDF(const QString& path, bool print) {
  SystemLog("[XAudioCDLayoutTrackSheetDLG] exportAsPDF");
  QWidget* page = trackSheetViewController_ ? trackSheetViewController_->view() : nullptr;
  try {
    ThrowIfNil(page);
    const bool fit = resizetoFitVertically_->isChecked();
    // The file calls answer errno values: the alert names their cause.
    auto check = [](int e) { ThrowIf(e != 0, OSStatus(e)); };
    std::unique_ptr<SafeFileReplace> aside;
    if (!path.isEmpty()) {
      aside = std::make_unique<SafeFileReplace>(path.toStdString(), ".pdf");
      check(print ? aside->reserve() : aside->create());
    }
    const QString file = aside ? QString::fromStdString(aside->asidePath()) : QString();
    if (print) {
      QPrinter printer(QPrinter::HighResolution);
      printer.setFullPage(true);
      // With full page and zero margins the device's size is that of the whole paper, which
      // printView takes as its drawing area.
      printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
      if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
      }
      QPrintDialog panel(&printer, window_.get());
      panel.setObjectName(QStringLiteral("XAudioCDLayoutTrackSheetPrintPanel"));
      // Cancelling the print dialog is no failure: it returns false without an alert, and nothing
      // is committed.
      if (panel.exec() != QDialog::Accepted) return false;
      ThrowIf(!printView(page, printer, fit), kCXErrIErr);
    } else {
      ThrowIfNil(aside.get());
      // The document straight from the PDF engine (the page's drawing stays
      // vector without a recording in between), in memory: the engine
      // drops its device's write errors, the file layer answers each one.
      QByteArray document;
      {
        // The inner block ends the writer and then the buffer before the document's bytes are
        // checked and written.
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        // Resolution, paper and margins must be set before printView, which reads the device's
        // width and height in dots: at 1200 dpi a Letter page is 10200 dots wide.
        writer.setResolution(1200);
        writer.setPageSize(trackSheetPaper());
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        writer.setCreator(QStringLiteral("Brevane"));
        ThrowIf(!printView(page, writer, fit), kCXErrIErr);
      }
      ThrowIf(document.isEmpty(), kCXErrIErr);
      check(aside->write(document.constData(), size_t(document.size())));
    }
    // Commit comes last, after drawing and writing have succeeded, because this is the step that
    // replaces the file at the chosen path.
    if (aside) check(aside->commit());
    return true;
  } catch (const CXException& e) {
    ReportError("[XAudioCDLayoutTrackSheetDLG exportAsPDF]", e.GetCode());
    if (e.GetCode() != 0) showFailure(e.GetCode(), path);
    return false;
  }
}

// Shows its own alert on failure and returns false; the save panel's callback does not look at the
// result and ends the run anyway.
bool XAudioCDLayoutTrackSheetDLG::exportAsRTF(const QString& path) {
  if (!trackSheetViewController_) return false;
  const int err = XRTFTextWriter::writeFile(path.toStdString(), trackSheetViewController_->exportAsText());
  if (err == 0) return true;
  SystemLogf("[XAudioCDLayoutTrackSheetDLG] exportAsRTF failed - errno %d", err);
  showFailure(OSStatus(err), path);
  return false;
}

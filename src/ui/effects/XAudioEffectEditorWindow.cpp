#include "ui/effects/XAudioEffectEditorWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "core/XKeyEvent.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectFilePanels.h"

namespace {

// The preset panels: file dialogs modal to the window they belong to.
class DialogPanels : public XAudioEffectFilePanels {
public:
  void runPanel(const XFilePanelRequest& r, Completion done) override {
    QWidget* parent = dynamic_cast<XAudioEffectEditorWindow*>(r.editorWindow);
    if (!parent && r.projectWindow) parent = static_cast<QWidget*>(const_cast<void*>(r.projectWindow));
    auto* dialog = new QFileDialog(parent, QString::fromStdString(r.message));
    dialog->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    dialog->setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    QStringList filters;
    for (const std::string& t : r.fileTypes) filters << QString("*.%1").arg(QString::fromStdString(t));
    dialog->setNameFilter(filters.join(' '));
    if (r.save && !r.fileTypes.empty()) dialog->setDefaultSuffix(QString::fromStdString(r.fileTypes.front()));
    if (r.directory) dialog->setDirectory(QString::fromStdString(r.directory->path()));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
      const QStringList files = dialog->selectedFiles();
      if (result == QDialog::Accepted && !files.isEmpty())
        done(kXFilePanelOKButton, CfURL::fromFilePath(files.front().toStdString()));
      else
        done(kXFilePanelCancelButton, {});
    });
    dialog->open();
  }
};

}  // namespace

XAudioEffectEditorWindow::XAudioEffectEditorWindow(XAudioEffectControl& slot)
    : QWidget(nullptr, Qt::Tool), slot_(&slot) {
  setObjectName("XAudioEffectWindowController");
  layout_ = new QVBoxLayout(this);
  header_ = new QLabel(this);
  header_->setObjectName("headerTitle");
  bottom_ = new QLabel(this);
  bottom_->setObjectName("bottomTitle");
  layout_->addWidget(header_);
  layout_->addStretch(1);
  layout_->addWidget(bottom_);
}

XAudioEffectEditorWindow::~XAudioEffectEditorWindow() = default;

void XAudioEffectEditorWindow::install() {
  XAudioEffectWindowController::setFactory(
      [](XAudioEffectControl& slot) { return std::make_unique<XAudioEffectEditorWindow>(slot); });
  static DialogPanels panels;
  XAudioEffectFilePanels::install(&panels);
}

void XAudioEffectEditorWindow::installPluginView(const CfRef& viewController, XAudioEffectControl&) {
  auto* view = dynamic_cast<XAudioEffectEditorView*>(viewController.get());
  if (!view || !view->widget()) return;
  view_ = viewController;
  layout_->insertWidget(1, view->widget(), 1);
  adjustSize();
}

void XAudioEffectEditorWindow::removePluginView() {
  if (auto* view = dynamic_cast<XAudioEffectEditorView*>(view_.get()))
    if (QWidget* w = view->widget()) {
      layout_->removeWidget(w);
      w->setParent(nullptr);
    }
  view_ = {};
}

void XAudioEffectEditorWindow::setHeaderTitle(const std::string& t) { header_->setText(QString::fromStdString(t)); }

void XAudioEffectEditorWindow::setBottomTitle(const std::string& t) { bottom_->setText(QString::fromStdString(t)); }

QString XAudioEffectEditorWindow::headerTitle() const { return header_->text(); }

QString XAudioEffectEditorWindow::bottomTitle() const { return bottom_->text(); }

void XAudioEffectEditorWindow::showWindow() {
  show();
  raise();
}

void XAudioEffectEditorWindow::orderOut() { hide(); }

void XAudioEffectEditorWindow::close() {
  closing_ = true;
  hide();
}

void XAudioEffectEditorWindow::closeEvent(QCloseEvent* event) {
  Ref<XAudioEffectControl> slot = slot_.lock();
  if (closing_ || !slot || slot->windowShouldClose()) {
    event->accept();
    return;
  }
  event->ignore();
}

void XAudioEffectEditorWindow::keyPressEvent(QKeyEvent* event) {
  Ref<XAudioEffectControl> slot = slot_.lock();
  XKeyEvent key;
  key.charactersIgnoringModifiers = event->text().toStdString();
  if (slot && slot->manageKeyDownOnPlugInEditorWindow(key)) return;
  QWidget::keyPressEvent(event);
}

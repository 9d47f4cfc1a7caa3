/*
 * Builds a dialog with an empty content area above a Cancel and OK row and reports how it ended
 * through a callback. The caller fills content(), may set an OK action, then calls begin(). Both
 * buttons and the close handler lead to end(), which hides the window and passes the response on.
 */
#include "cd/ui/XAudioCDLayoutSheet.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/foundation/LocalizedStrings.h"
#include "ui/controls/XCancelOnCloseDialog.h"

QString brevCDLocalized(const char* text) {
  return QString::fromStdString(LocalizedString(kDefaultLocalizationTable, text, ""));
}

XAudioCDLayoutSheet::XAudioCDLayoutSheet(QWidget* owner, const char* objectName, const QString& title) {
  dialog_ = std::make_unique<XCancelOnCloseDialog>(owner, [this] { end(kCancel); });
  dialog_->setObjectName(QString::fromLatin1(objectName));
  dialog_->setWindowTitle(title);
  dialog_->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
  QPalette back = dialog_->palette();
  back.setColor(QPalette::Window, Qt::black);
  back.setColor(QPalette::WindowText, QColor::fromRgbF(0.9f, 0.9f, 0.9f));
  dialog_->setPalette(back);
  dialog_->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(dialog_.get());
  content_ = new QVBoxLayout;
  column->addLayout(content_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(brevCDLocalized("Cancel"));
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  ok_ = new QPushButton(brevCDLocalized("OK"));
  ok_->setObjectName(QStringLiteral("okButton"));
  ok_->setDefault(true);
  buttons->addWidget(cancel_);
  buttons->addWidget(ok_);
  column->addLayout(buttons);
  // The OK action runs before end(), while the window is still up and the completion has not been
  // told.
  QObject::connect(ok_, &QPushButton::clicked, dialog_.get(), [this] {
    if (onOK_) onOK_();
    end(kOK);
  });
  QObject::connect(cancel_, &QPushButton::clicked, dialog_.get(), [this] { end(kCancel); });
}

XAudioCDLayoutSheet::~XAudioCDLayoutSheet() {
  // The sheet may go from inside its own button's click: the window goes
  // once that has returned.
  if (dialog_) {
    dialog_->hide();
    dialog_.release()->deleteLater();
  }
}

void XAudioCDLayoutSheet::begin(std::function<void(int)> completion) {
  completion_ = std::move(completion);
  dialog_->open();
}

void XAudioCDLayoutSheet::end(int response) {
  dialog_->hide();
  // The completion leaves the member before it is called, so a second end() finds nothing to run.
  // It may call begin() again or destroy the sheet, as no member is touched afterwards.
  if (auto c = std::move(completion_)) {
    completion_ = nullptr;
    c(response);
  }
}

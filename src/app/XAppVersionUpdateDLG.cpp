/*
 * Shows a modal message with buttons that launch one of two addresses or cancel.
 * runXAppVersionUpdateDLG() builds the dialog on the stack, sets the message and waits in exec();
 * each button's handler ends that wait through done(). The dialog keeps pointers to the caller's
 * strings, not copies, so both must live as long as it does.
 */
#include "app/XAppVersionUpdateDLG.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/CXException.h"
#include "core/ReportError.h"
#include "core/XUtilities.h"

XAppVersionUpdateDLG::XAppVersionUpdateDLG(const std::string* siteUrl, const std::string* userAreaUrl, QWidget* parent)
    : QDialog(parent),
      text1_(new QLabel(this)),
      text2_(new QLabel(this)),
      siteUrl_(siteUrl),
      userAreaUrl_(userAreaUrl) {
  setObjectName("XAppVersionUpdateDLG");
  setWindowTitle(tr("Software Update"));
  text1_->setObjectName("text1");
  text1_->setWordWrap(true);
  text2_->setObjectName("text2");
  auto* site = new QPushButton(tr("Web Site"), this);
  site->setObjectName("goToWebSite");
  auto* user = new QPushButton(tr("User Area"), this);
  user->setObjectName("goToUserArea");
  auto* cancelButton = new QPushButton(tr("Cancel"), this);
  cancelButton->setObjectName("cancel");
  // Return cancels unless another button has the focus.
  cancelButton->setDefault(true);
  connect(site, &QPushButton::clicked, this, [this] { goToWebSite(); });
  connect(user, &QPushButton::clicked, this, [this] { goToUserArea(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(site);
  buttons->addWidget(user);
  buttons->addStretch();
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text1_);
  layout->addWidget(text2_);
  layout->addLayout(buttons);
}

void XAppVersionUpdateDLG::runXAppVersionUpdateDLG(const std::string& message, const std::string& siteUrl,
                                                   const std::string& userAreaUrl) {
  try {
    XAppVersionUpdateDLG dlg(&siteUrl, &userAreaUrl);
    // An empty message leaves the label blank; the dialog still runs.
    if (!message.empty()) dlg.text1()->setText(QString::fromStdString(message));
    dlg.exec();
  } catch (const CXException& e) {
    // A CXException ends here as a report, so the caller is not told of it.
    ReportError("XAppVersionUpdateDLG runXAppVersionUpdateDLG", e.status());
  }
}

void XAppVersionUpdateDLG::goToWebSite() {
  // With a null or empty address nothing is launched, yet the dialog still closes as accepted.
  if (siteUrl_ && !siteUrl_->empty()) XUtilities::launchURL(*siteUrl_);
  done(QDialog::Accepted);
}

void XAppVersionUpdateDLG::goToUserArea() {
  if (userAreaUrl_ && !userAreaUrl_->empty()) XUtilities::launchURL(*userAreaUrl_);
  done(QDialog::Accepted);
}

void XAppVersionUpdateDLG::cancel() { done(QDialog::Rejected); }

/*
 * Builds the about window in code and runs it modally. runAboutDLG turns the transport keys off,
 * checks the interface name, then blocks in exec until the dialog closes. A CXException thrown on
 * the way is reported and becomes the returned status, and the keys are restored after it.
 */
#include "app/XAboutDLG.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/XKeyboardManager.h"
#include "core/ReportError.h"
#include "core/XAppGlobals.h"
#include "core/XUtilities.h"

namespace {
constexpr OSStatus kNilP = 0x6e696c50;  // 'nilP'
}

XAboutDLG::XAboutDLG(QWidget* parent) : QDialog(parent), versionText_(new QLabel(this)) {
  setObjectName(kXBrevaneAboutDLGInterface);
  setWindowTitle(tr("About %1").arg(QString::fromStdString(XAppGlobals::appGlobals()->appName())));
  auto* name = new QLabel(QString::fromStdString(XAppGlobals::appGlobals()->appName()), this);
  QFont big = name->font();
  big.setPointSizeF(big.pointSizeF() * 1.6);
  big.setBold(true);
  name->setFont(big);
  versionText_->setObjectName("versionText");
  auto* site = new QPushButton(tr("Web Site"), this);
  site->setObjectName("goToWebSite");
  site->setFlat(true);
  auto* closeButton = new QPushButton(tr("Close"), this);
  closeButton->setObjectName("close");
  closeButton->setDefault(true);
  connect(site, &QPushButton::clicked, this, [this] { goToWebSite(); });
  connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(site);
  buttons->addStretch();
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(name, 0, Qt::AlignHCenter);
  layout->addWidget(versionText_, 0, Qt::AlignHCenter);
  layout->addLayout(buttons);
}

OSStatus XAboutDLG::runAboutDLG(const std::string& interfaceName, const std::string& webSiteURL,
                                const std::string& version) {
  // If the keys were already off, they stay off at the end, so an outer caller's disabling
  // survives this dialog.
  bool wereOff = XKeyboardManager::disableTrasportBarKeys(true);
  OSStatus err = 0;
  try {
    // Tested first: an empty name would also fail the comparison below and answer 'nilP' instead
    // of -50.
    if (interfaceName.empty()) throw CXException(-50);
    if (interfaceName != kXBrevaneAboutDLGInterface) throw CXException(kNilP);
    XAboutDLG dlg;
    // Borrowed, not copied: the caller's string outlives the dialog, which is local to this block.
    dlg.siteUrl_ = &webSiteURL;
    dlg.versionText()->setText(QString::fromStdString(version));
    dlg.exec();
  } catch (const CXException& e) {
    err = e.status();
    ReportError("XAboutDLG runAboutDLG", err);
  }
  if (!wereOff) XKeyboardManager::disableTrasportBarKeys(false);
  return err;
}

void XAboutDLG::goToWebSite() {
  if (siteUrl_ && !siteUrl_->empty()) XUtilities::launchURL(*siteUrl_);
}

// Hides QWidget::close for calls through this class; done ends the exec in runAboutDLG.
void XAboutDLG::close() {
  hide();
  done(QDialog::Accepted);
}

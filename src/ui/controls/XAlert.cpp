/*
 * Builds and runs modal alerts from a message, an explanation, an error code and button titles.
 * The overloads that answer an int go through setupAlert, while the void form with four arguments
 * fills its own box and words the error differently. PanelPresenter adapts the same boxes to the
 * string views of XAlertPresenter, and installPresenter hands it over. Null and empty strings
 * differ here: a null title or text is left out, or for the first button replaced by the localized
 * OK.
 */
#include "ui/controls/XAlert.h"

#include <QCheckBox>

#include "core/XAlertPresenter.h"
#include "core/XUtilities.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/LocalizedStrings.h"

namespace {
// Belongs to the message-only runAlert alone; the other overloads neither read nor set it, so they
// can still open while it is true.
bool gSimpleAlertRunning = false;
}

QString XAlert::localizedOK() { return QString::fromStdString(LocalizedString(kDefaultLocalizationTable, "OK", "")); }

QString XAlert::formatError(OSStatus err) {
  char buffer[32] = {};
  return QString::fromLatin1(XUtilities::formatError(buffer, err));
}

// The code is given twice, as a decimal number and as formatError's text. Zero means no error and
// adds no line.
QString XAlert::informativeText(const QString& explanation, OSStatus err) {
  QString text;
  if (!explanation.isNull()) text += explanation;
  if (err != 0) {
    const QString id = QStringLiteral("%1 '%2' ").arg(err).arg(formatError(err));
    text += QStringLiteral("\n\n[ErrorID = %1]").arg(id);
  }
  return text;
}

std::unique_ptr<XAlertBox> XAlert::setupAlert(const QString& message, const QString& explanation, OSStatus err,
                                              const QString& okString, const QString& cancelString,
                                              const QString& otherString) {
  auto alert = std::make_unique<XAlertBox>();
  // The order of these calls fixes the answers: OK is 1000, cancel 1001 and other 1002. Without a
  // cancel title the other button moves up to 1001.
  alert->addAlertButton(okString.isNull() ? localizedOK() : okString);
  if (!cancelString.isNull()) alert->addAlertButton(cancelString);
  if (!otherString.isNull()) alert->addAlertButton(otherString);
  if (!message.isNull()) alert->setText(message);
  alert->setInformativeText(informativeText(explanation, err));
  return alert;
}

std::unique_ptr<XAlertBox> XAlert::setupAlert(const QString& message, OSStatus err) {
  return setupAlert(message, QString(), err, QString(), QString(), QString());
}

std::unique_ptr<XAlertBox> XAlert::setupAlert(const QString& message, OSStatus err, const QString& okString,
                                              const QString& cancelString) {
  return setupAlert(message, QString(), err, okString, cancelString, QString());
}

int XAlert::runAlert(const QString& message, const QString& explanation, OSStatus err, const QString& okString,
                     const QString& cancelString, const QString& otherString) {
  // The temporary box lives until the end of this statement, so runModal has already returned its
  // answer when the box is destroyed.
  return setupAlert(message, explanation, err, okString, cancelString, otherString)->runModal();
}

int XAlert::runAlert(const QString& message, OSStatus err, const QString& okString, const QString& cancelString) {
  return runAlert(message, QString(), err, okString, cancelString, QString());
}

// Answers nothing because a single button leaves no choice. The error line carries only the
// decimal number, without formatError's text.
void XAlert::runAlert(const QString& message, const QString& explanation, OSStatus err, const QString& okString) {
  XAlertBox alert;
  alert.addAlertButton(okString.isNull() ? localizedOK() : okString);
  if (!message.isNull()) alert.setText(message);
  QString info;
  if (!explanation.isNull()) info += explanation;
  if (err != 0) info += QStringLiteral("\n\n[ ErrorID= %1 ]").arg(err);
  alert.setInformativeText(info);
  alert.runModal();
}

void XAlert::runAlert(const QString& message) {
  if (gSimpleAlertRunning) return;
  gSimpleAlertRunning = true;
  // The modal box runs an event loop through which a second call can arrive, and the flag turns
  // that call away. Clearing it in a destructor covers an exception as well as the normal return.
  struct Clear {
    ~Clear() { gSimpleAlertRunning = false; }
  } clear;
  runAlert(message, QString(), 0, QString());
}

bool XAlert::isRunningSimpleAlert() { return gSimpleAlertRunning; }

// An entry of another type fails its cast and leaves the empty text or the zero code in place. The
// number is narrowed from 64 bits to an OSStatus.
void XAlert::doErrorDebug(const CfDictionary* info) {
  if (!info) return;
  QString text;
  if (auto* s = dynamic_cast<const CfString*>(info->objectForKey("error"))) text = QString::fromStdString(s->toUTF8());
  OSStatus err = 0;
  if (auto* n = dynamic_cast<const CfNumber*>(info->objectForKey("err"))) err = static_cast<OSStatus>(n->int64Value());
  doErrorDebug(text, err);
}

void XAlert::doErrorDebug(const QString& /*text*/, OSStatus /*err*/) {}

namespace {

// A string view cannot say "not given" the way a null QString does, so an empty one is turned into
// null. Other text is read as UTF-8.
QString optionalText(std::string_view s) {
  return s.empty() ? QString() : QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

class PanelPresenter : public XAlertPresenter {
public:
  void runAlert(std::string_view message, std::string_view explanation, OSStatus err,
                std::string_view okString) override {
    XAlert::runAlert(optionalText(message), optionalText(explanation), err, optionalText(okString));
  }
  int runAlert(std::string_view message, std::string_view informativeText,
               const std::vector<std::string>& buttons) override {
    XAlertBox alert;
    // An empty title stands for the localized OK only in first place. Later ones are added as they
    // are, so that the answers keep matching the caller's indexes.
    for (const std::string& b : buttons)
      alert.addAlertButton(b.empty() && alert.alertButtons().empty() ? XAlert::localizedOK()
                                                                     : QString::fromStdString(b));
    // An empty list still gets one button, which answers 1000.
    if (alert.alertButtons().empty()) alert.addAlertButton(XAlert::localizedOK());
    alert.setText(optionalText(message));
    alert.setInformativeText(optionalText(informativeText));
    return alert.runModal();
  }
  int runAlert(std::string_view message, std::string_view informativeText, const std::vector<std::string>& buttons,
               bool showsSuppression, bool* suppressionTicked) override {
    XAlertBox alert;
    for (const std::string& b : buttons)
      alert.addAlertButton(b.empty() && alert.alertButtons().empty() ? XAlert::localizedOK()
                                                                     : QString::fromStdString(b));
    if (alert.alertButtons().empty()) alert.addAlertButton(XAlert::localizedOK());
    alert.setText(optionalText(message));
    alert.setInformativeText(optionalText(informativeText));
    alert.setShowsSuppressionButton(showsSuppression);
    int r = alert.runModal();
    // The test of showsSuppression comes first because suppressionButton() would otherwise create
    // a check box that was never shown. A null pointer means that the caller does not want the
    // tick.
    if (suppressionTicked) *suppressionTicked = showsSuppression && alert.suppressionButton()->isChecked();
    return r;
  }
};

}  // namespace

// The one static instance stays owned here; callers must not delete it.
XAlertPresenter* XAlert::presenter() {
  static PanelPresenter p;
  return &p;
}

XAlertPresenter* XAlert::installPresenter() { return XAlertPresenter::Install(presenter()); }

#pragma once
// The one way to show an alert: a warning with a message, an optional
// explanation, an optional error code the user can quote, and up to three
// buttons answering 1000, 1001 and 1002. A null QString means "not given".

#include <QString>
#include <memory>

#include "core/CXException.h"
#include "ui/controls/XAlertBox.h"

class CfDictionary;
class XAlertPresenter;

class XAlert {
public:
  XAlert() = delete;

  static std::unique_ptr<XAlertBox> setupAlert(const QString& message, const QString& explanation, OSStatus err,
                                               const QString& okString, const QString& cancelString,
                                               const QString& otherString);
  static std::unique_ptr<XAlertBox> setupAlert(const QString& message, OSStatus err);
  static std::unique_ptr<XAlertBox> setupAlert(const QString& message, OSStatus err, const QString& okString,
                                               const QString& cancelString);

  static int runAlert(const QString& message, const QString& explanation, OSStatus err, const QString& okString,
                      const QString& cancelString, const QString& otherString);
  static int runAlert(const QString& message, OSStatus err, const QString& okString, const QString& cancelString);
  // The one-button alert with its own error suffix.
  static void runAlert(const QString& message, const QString& explanation, OSStatus err, const QString& okString);
  // Shows nothing while an alert of this kind is already on screen.
  static void runAlert(const QString& message);
  static bool isRunningSimpleAlert();

  static void doErrorDebug(const CfDictionary* info);
  static void doErrorDebug(const QString& text, OSStatus err);

  // The informative text of the builder: explanation, then the error line.
  static QString informativeText(const QString& explanation, OSStatus err);
  // The code's four characters in single quotes when all are printable, else decimal.
  static QString formatError(OSStatus err);
  static QString localizedOK();

  // The presenter through which model code shows its alerts here.
  static XAlertPresenter* presenter();
  // Installs it; answers the previous one.
  static XAlertPresenter* installPresenter();
};

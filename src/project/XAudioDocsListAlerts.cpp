/*
 * Shows warnings and questions through the installed alert presenter and falls back to the system
 * log when there is none. Button titles are looked up in the string table here, while message and
 * explanation are passed on as given.
 */
#include "project/XAudioDocsListAlerts.h"

#include "core/XAlertPresenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace docslistalerts {

std::string localized(std::string_view text) { return LocalizedString(kDefaultLocalizationTable, text, ""); }

void warn(std::string_view message, std::string_view explanation, OSStatus code) {
  if (XAlertPresenter* p = XAlertPresenter::Installed()) {
    p->runAlert(message, explanation, code, localized("OK"));
    return;
  }
  // A string_view need not end in a zero byte, so each text is printed with its explicit length.
  SystemLogf("%.*s %.*s (%d)", int(message.size()), message.data(), int(explanation.size()), explanation.data(),
             int(code));
}

int ask(std::string_view message, std::string_view explanation, const std::vector<std::string>& buttons) {
  XAlertPresenter* p = XAlertPresenter::Installed();
  if (!p) {
    SystemLogf("%.*s", int(message.size()), message.data());
    // Without a presenter the caller proceeds as if the first button had been pressed.
    return kAlertFirstButtonReturn;
  }
  std::vector<std::string> titles;
  titles.reserve(buttons.size());
  for (const auto& b : buttons) titles.push_back(localized(b));
  return p->runAlert(message, explanation, titles);
}

}  // namespace docslistalerts

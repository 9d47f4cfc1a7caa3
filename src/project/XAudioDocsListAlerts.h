#pragma once
// The documents list's alerts, through the installed alert presenter; with
// none installed they go to the system log and answer the first button.
// Texts are looked up in the main string table first.

#include <string>
#include <string_view>
#include <vector>

#include "core/XAlertPresenter.h"
#include "platform/foundation/StatusException.h"

namespace docslistalerts {

std::string localized(std::string_view text);
// One "OK" button (localized); the code, when not 0, in the informative text.
void warn(std::string_view message, std::string_view explanation, OSStatus code);
// The buttons in order (localized here); answers 1000, 1001 or 1002.
int ask(std::string_view message, std::string_view explanation, const std::vector<std::string>& buttons);

}  // namespace docslistalerts

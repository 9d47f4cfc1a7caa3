#pragma once
// What the core asks of the alert panel. The GUI kit installs its presenter
// at start-up (and tests install a recording one); without a presenter,
// alerts go to the system log and answer the first button.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/StatusException.h"

// Answers of a modal alert: the button pressed.
inline constexpr int kAlertFirstButtonReturn = 1000;
inline constexpr int kAlertSecondButtonReturn = 1001;
inline constexpr int kAlertThirdButtonReturn = 1002;

class XAlertPresenter {
public:
  virtual ~XAlertPresenter();

  // A one-button warning alert, run modally. The texts are shown unchanged;
  // an empty okString means the localised "OK". The informative text is
  // InformativeText(explanation, err).
  virtual void runAlert(std::string_view message, std::string_view explanation, OSStatus err,
                        std::string_view okString) = 0;
  // A warning alert with the buttons in order (the first is the default),
  // run modally; answers 1000, 1001 or 1002 for the button pressed.
  virtual int runAlert(std::string_view message, std::string_view informativeText,
                       const std::vector<std::string>& buttons) = 0;
  // As above, with a "do not show again" check box when showsSuppression;
  // *suppressionTicked receives its state. Presenters without the box show
  // the plain alert and leave it unticked.
  virtual int runAlert(std::string_view message, std::string_view informativeText,
                       const std::vector<std::string>& buttons, bool showsSuppression, bool* suppressionTicked) {
    (void)showsSuppression;
    if (suppressionTicked) *suppressionTicked = false;
    return runAlert(message, informativeText, buttons);
  }

  // The informative text of the one-button alert: the explanation, then, for
  // a non-zero code, "\n\n[ ErrorID= <code> ]".
  static std::string InformativeText(std::string_view explanation, OSStatus err);
  // The title of the first button when none is given.
  static std::string DefaultOKTitle();

  // The presenter in use, or null. Main thread only; the caller keeps the
  // presenter alive while it is installed.
  static XAlertPresenter* Installed() noexcept;
  // Installs a presenter (null removes it) and answers the previous one.
  static XAlertPresenter* Install(XAlertPresenter* presenter) noexcept;
};

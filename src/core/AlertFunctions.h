#pragma once
// Alerts the user must see, and the texts of the platform's common error
// codes. Null texts mean "not given". Main thread only.

#include <string>

#include "platform/foundation/StatusException.h"

// Looks the keys up in the localisation table (the key is the fallback) and
// shows a one-button alert with the code. Answers 0, or the code of a
// failure inside.
OSStatus ShowLocalizedAlert(const char* tableName, const char* messageKey, OSStatus code, const char* explanationKey,
                            const char* okTitle);

// As ShowLocalizedAlert, with up to three buttons; answers the button code.
int ShowLocalizedAlertWithButtons(const char* tableName, const char* messageKey, OSStatus code,
                                  const char* explanationKey, const char* okTitle, const char* cancelTitle,
                                  const char* otherTitle);

// A warning alert whose informative text is the explanation, two line breaks
// and "[ ErrorID=<code> ]" (the latter only for a non-zero code). Answers
// 1000, 1001 or 1002 for the button pressed; 1000 after a failure.
int ShowAlertWithErrorID(const char* message, const char* explanation, OSStatus code, const char* okTitle,
                         const char* cancelTitle, const char* otherTitle);

// Shows the text of a known code. True for 0 and for known codes (an empty
// text shows nothing), false for unknown codes.
bool ShowOSErrorAlert(OSStatus code);

// Sets `text` to the text of a known code and answers true; otherwise leaves
// it empty and answers false (also for a null text).
bool GetOSErrorMessage(OSStatus code, std::string* text);

// Passes the texts unchanged to the one-button alert; answers 0.
OSStatus ShowAlert(const char* message, const char* explanation, OSStatus code, const char* okTitle);

/*
 * Builds alert texts and passes them to the installed presenter, or to the system log when none is
 * installed. One-button alerts meet in runOneButtonAlert, which hands message, explanation and
 * code over separately; alerts with more buttons go through ShowAlertWithErrorID, which composes
 * the informative text itself. The localized variants look their texts up first and then join one
 * of these two paths. A fixed table turns platform error codes into texts for GetOSErrorMessage
 * and ShowOSErrorAlert.
 */
#include "core/AlertFunctions.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "core/CXException.h"
#include "core/XAlertPresenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/SystemLog.h"

namespace {

// Constructing a string_view from a null pointer is undefined, so optional C strings pass through
// here first.
std::string_view orEmpty(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// Line breaks become spaces, so that one text stays one log entry.
std::string oneLine(std::string_view text) {
  std::string s(text);
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

// Stands in for the alert when there is no presenter. The informative text gets an entry of its
// own and is left out when empty.
void logAlert(std::string_view message, std::string_view informative) {
  SystemLog("Alert: " + oneLine(message));
  if (!informative.empty()) SystemLog("Alert: " + oneLine(informative));
}

// The presenter receives the code itself and forms the informative text; the log path has to ask
// for that text through InformativeText, so explanation and code appear there too.
void runOneButtonAlert(std::string_view message, std::string_view explanation, OSStatus code,
                       std::string_view okTitle) {
  if (XAlertPresenter* p = XAlertPresenter::Installed()) {
    p->runAlert(message, explanation, code, okTitle);
  } else {
    logAlert(message, XAlertPresenter::InformativeText(explanation, code));
  }
}

// The text is never null: a code that is known but has nothing to say carries an empty string,
// which GetOSErrorMessage still counts as found.
struct ErrorRow {
  OSStatus code;
  const char* text;
};

const char kAFPProtocolError[] = "Error: AFP Protocol Error.";

// The platform's common error codes; 0, -128 and 2408 are known but say nothing.
const ErrorRow kErrorRows[] = {
    {-5048, "Error: This call is not allowed."},
    {-5047, "Error: User is already logged in from another machine."},
    {-5046, "Error: Password does not conform to the server's password policy."},
    {-5045, "Error: The password needs to be changed."},
    {-5044, "Error: The shared folder is inside the trash folder."},
    {-5043, "Error: The shared folder is inside a shared folder."},
    {-5042, "Error: The password has expired."},
    {-5041, "Error: The password is too short."},
    {-5040, "Error: The new password is the same as the old one."},
    {-5039, kAFPProtocolError},
    {-5038, kAFPProtocolError},
    {-5037, kAFPProtocolError},
    {-5036, kAFPProtocolError},
    {-5035, kAFPProtocolError},
    {-5034, kAFPProtocolError},
    {-5033, "Error: The folder contains a shared folder."},
    {-5032, "Error: Object is locked."},
    {-5031, "Error: Volume is Read-Only."},
    {-5030, "Error: Icon size differs from the existing icon size."},
    {-5029, "Error: Unknown directory."},
    {-5028, "Error: A volume cannot be renamed."},
    {-5027, "Error: Server is shutting down."},
    {-5026, "Error: Too many files open on the server."},
    {-5025, "Error: File or directory of the wrong type."},
    {-5024, "Error: Unsupported server call."},
    {-5023, "Error: Not logged in to the server."},
    {-5022, "Error: Server session closed."},
    {-5021, "Error: Part of the range is already locked."},
    {-5020, "Error: Range was not locked."},
    {-5019, "Error: A parameter was out of range."},
    {-5018, "Error: File or directory does not exist."},
    {-5017, "Error: File or directory already exists."},
    {-5016, "Error: Server not responding."},
    {-5015, "Error: No more ranges can be locked."},
    {-5014, "Error: Unexpected server error."},
    {-5013, "Error: Range is locked by another user."},
    {-5012, "Error: Unknown user or item not found."},
    {-5011, "Error: Cannot create a directory on this volume."},
    {-5010, "Error: Cannot delete an open file."},
    {-5009, "Error: Read beyond the end of file."},
    {-5008, "Error: Server volume is full."},
    {-5007, "Error: Cannot delete a directory that is not empty."},
    {-5006, "Error: Open mode conflicts with the current open modes."},
    {-5005, "Error: Cannot move a folder into itself."},
    {-5004, "Error: Bitmap error."},
    {-5003, "Error: Unknown protocol version."},
    {-5002, "Error: Unknown authentication method."},
    {-5001, "Error: Further authentication required."},
    {-5000, "Error: Access denied."},
    {-124, "Error: Server volume has been disconnected."},
    {-120, "Error: Directory not found"},
    {-108, "Sorry, memory is getting low. It is not possible to complete this operation."},
    {-61, "Error: write permissions error"},
    {-60, "Error: bad master directory block"},
    {-59, "Error: problem during rename"},
    {-58, "Error: volume belongs to an external file system"},
    {-57, "Error: not a readable disk"},
    {-55, "Error: volume already on-line"},
    {-54, "Error: permissions error on file open"},
    {-53, "Error: volume not on-line"},
    {-52, "Error: get file position error"},
    {-51, "Error: bad file reference number"},
    {-50, "Error in user parameter list"},
    {-49, "Error: file already open with write permission"},
    {-48, "Error: duplicate file name"},
    {-47, "Error: file is busy"},
    {-46, "Error: volume is locked"},
    {-45, "Error: file is locked"},
    {-44, "Error: disk is write-protected"},
    {-43, "Error: File not found"},
    {-42, "Error: too many files open"},
    {-41, "Error: memory full or file does not fit"},
    {-40, "Error: position before start of file"},
    {-39, "Error: End of file"},
    {-38, "Error: file not open"},
    {-37, "Error: bad file name"},
    {-36, "Error: I/O error"},
    {-35, "Error: no such volume"},
    {-34, "Error: Disk is full"},
    {-33, "Error: Directory is full"},
    {0, ""},
    {-128, ""},
    {2396, "Unknown Internal Error"},
    {2408, ""},
};
// Stops the build when a row is added or dropped without changing this count.
static_assert(std::size(kErrorRows) == 84);

}  // namespace

// There is no catch here, so an exception from the presenter or the log reaches the caller,
// whereas ShowLocalizedAlert turns a CXException into its answer.
OSStatus ShowAlert(const char* message, const char* explanation, OSStatus code, const char* okTitle) {
  runOneButtonAlert(orEmpty(message), orEmpty(explanation), code, orEmpty(okTitle));
  return 0;
}

// A CXException from the lookup or from the alert becomes the return value; exceptions of other
// types pass through. The code parameter is only displayed and does not affect the answer.
OSStatus ShowLocalizedAlert(const char* tableName, const char* messageKey, OSStatus code, const char* explanationKey,
                            const char* okTitle) {
  try {
    const std::string table(orEmpty(tableName));
    // A null key skips the lookup and leaves the text empty.
    const std::string message = messageKey ? LocalizedString(table, messageKey, messageKey) : std::string();
    const std::string explanation =
        explanationKey ? LocalizedString(table, explanationKey, explanationKey) : std::string();
    runOneButtonAlert(message, explanation, code, orEmpty(okTitle));
    return 0;
  } catch (const CXException& e) {
    return e.GetCode();
  }
}

// Titles are collected in the order OK, cancel, other, and null ones are left out. The answer is
// the presenter's, except that the log path and a CXException both answer the first button, so a
// caller cannot tell these from a real press and should give the first button a meaning that suits
// them.
int ShowAlertWithErrorID(const char* message, const char* explanation, OSStatus code, const char* okTitle,
                         const char* cancelTitle, const char* otherTitle) {
  try {
    std::vector<std::string> buttons;
    // There is at least one button, since a null title is replaced by the default one.
    buttons.push_back(okTitle ? std::string(okTitle) : XAlertPresenter::DefaultOKTitle());
    if (cancelTitle) buttons.emplace_back(cancelTitle);
    // Without a cancel title this button moves up to second place, so the answer has to be read
    // against the titles that were passed.
    if (otherTitle) buttons.emplace_back(otherTitle);
    std::string informative;
    // An explanation "Copy failed" with code -34 gives "Copy failed", an empty line and "[
    // ErrorID=-34 ]". With a null explanation the text starts at the bracket.
    if (explanation) informative.append(explanation).append("\n\n");
    if (code != 0) informative.append("[ ErrorID=").append(std::to_string(code)).append(" ]");
    const std::string_view text = orEmpty(message);
    if (XAlertPresenter* p = XAlertPresenter::Installed()) return p->runAlert(text, informative, buttons);
    // Nobody can choose without a presenter, so the alert is logged and counts as answered with
    // the first button.
    logAlert(text, informative);
    return kAlertFirstButtonReturn;
  } catch (const CXException&) {
    return kAlertFirstButtonReturn;
  }
}

// Only the message and the explanation are looked up in the table; the button titles are used as
// given.
int ShowLocalizedAlertWithButtons(const char* tableName, const char* messageKey, OSStatus code,
                                  const char* explanationKey, const char* okTitle, const char* cancelTitle,
                                  const char* otherTitle) {
  try {
    const std::string table(orEmpty(tableName));
    const std::string message = messageKey ? LocalizedString(table, messageKey, messageKey) : std::string();
    std::string explanation;
    if (explanationKey) explanation = LocalizedString(table, explanationKey, explanationKey);
    // A missing text is passed on as null and not as an empty string, because ShowAlertWithErrorID
    // adds two line breaks after any explanation that is not null. The local strings outlive the
    // call, so the pointers stay valid during it.
    return ShowAlertWithErrorID(messageKey ? message.c_str() : nullptr, explanationKey ? explanation.c_str() : nullptr,
                                code, okTitle, cancelTitle, otherTitle);
  } catch (const CXException&) {
    return kAlertFirstButtonReturn;
  }
}

// Searches the table from the top. The answer tells whether the code is listed, not whether there
// is anything to show: -128 answers true with an empty text, -56 answers false.
bool GetOSErrorMessage(OSStatus code, std::string* text) {
  if (!text) return false;
  // Clearing first keeps a caller's old text from surviving an unknown code.
  text->clear();
  for (const ErrorRow& row : kErrorRows) {
    if (row.code == code) {
      *text = row.text;
      return true;
    }
  }
  return false;
}

// For -34 this shows "Error: Disk is full" and answers true. For -56, which has no row, it shows
// nothing and answers false, leaving the caller to report the error in another way.
bool ShowOSErrorAlert(OSStatus code) {
  if (code == 0) return true;
  std::string text;
  if (!GetOSErrorMessage(code, &text)) return false;
  if (!text.empty()) runOneButtonAlert(text, {}, code, {});
  return true;
}

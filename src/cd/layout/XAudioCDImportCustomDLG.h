#pragma once
// The sheet that asks whether files brought into the CD layout are appended
// after the last region or inserted at the current one. The CD-layout GUI
// registers the factory that builds the real sheet; its OK button stores the
// choice here for the rest of the run, with the "do not show again" flag.

#include <functional>

#include "platform/corefoundation/CfRef.h"

class XAudioCDImportCustomDLG : public CfObject {
public:
  enum Choice : int { kAppend = 0, kInsert = 1 };

  using Factory = std::function<Ref<XAudioCDImportCustomDLG>()>;
  // Null removes the factory.
  static void setFactory(Factory factory);
  // A new sheet, or null when no factory is registered.
  static Ref<XAudioCDImportCustomDLG> create();

  // The stored choice (append at start) and whether the sheet is skipped.
  static int userChoice();
  static void setUserChoice(int choice);
  static bool doNotShowAgain();
  static void setDoNotShowAgain(bool flag);

  // The window the sheet is shown on (the project window); may be null.
  virtual void setOwnerWindow(const CfRef& owner) = 0;
  // Shows the sheet; the completion runs once, now or later, with 1000 (OK)
  // or 1001 (Cancel).
  virtual void beginSheet(std::function<void(int response)> completion) = 0;
  virtual void orderOut() {}

protected:
  ~XAudioCDImportCustomDLG() override = default;
};

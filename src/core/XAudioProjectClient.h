#pragma once
// What a persistent object offers to project save and restore: it fills a
// dictionary with its state and reads it back when the project is opened.
//
// Each client keeps its state in a dictionary of its own, stored under its
// class name in the caller's dictionary; a subclass nests its superclass's
// entry inside its own. Failures answer NO with an error in the
// "com.BREV.app.ErrorDomain" domain ("Unknown Error" unless told otherwise).

#include "core/ReportError.h"
#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfRef.h"

// Posted by restored playable or editable models at the end of
// projectRestore; the object is the client, no user information.
inline constexpr const char kXAudioProjectClientUpdateAfterProjectRestore[] =
    "kXAudioProjectClientUpdateAfterProjectRestore";

class XAudioProjectClient {
public:
  virtual ~XAudioProjectClient() = default;
  virtual bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) = 0;
  virtual bool projectRestore(const CfDictionary& dict, Ref<XError>* error) = 0;

  // The error a failed client answers through its error pointer.
  static void setRestoreError(Ref<XError>* error, OSStatus code) {
    if (error) *error = XError::make(code, "Unknown Error");
  }
  // The client's own entry; without one the restore fails with 'iErr',
  // reported under "projectRestore", and null is answered.
  static const CfDictionary* restoreEntry(const CfDictionary& dict, std::string_view key, Ref<XError>* error) {
    if (auto* e = dynamic_cast<const CfDictionary*>(dict.objectForKey(key))) return e;
    ReportError("projectRestore", kCXErrIErr);
    setRestoreError(error, kCXErrIErr);
    return nullptr;
  }
  // The frame of a client's save: `fill` writes the client's own entry,
  // stored under `key`; a failure is reported under `where` and answers NO.
  template <class Fill>
  static bool saveEntry(CfDictionary& dict, std::string_view key, std::string_view where, Ref<XError>* error,
                        Fill&& fill) {
    try {
      Ref<CfDictionary> mine = CfDictionary::make(true);
      fill(*mine);
      dict.setObject(key, mine);
      return true;
    } catch (const CXException& e) {
      ReportError(where, e.GetCode());
      setRestoreError(error, e.GetCode());
      return false;
    }
  }
  // The frame of a client's restore: `read` is handed the client's own entry
  // (see restoreEntry); a failure is reported under "projectRestore".
  template <class Read>
  static bool restoreFromEntry(const CfDictionary& dict, std::string_view key, Ref<XError>* error, Read&& read) {
    try {
      const CfDictionary* mine = restoreEntry(dict, key, error);
      if (!mine) return false;
      read(*mine);
      return true;
    } catch (const CXException& e) {
      ReportError("projectRestore", e.GetCode());
      setRestoreError(error, e.GetCode());
      return false;
    }
  }
};

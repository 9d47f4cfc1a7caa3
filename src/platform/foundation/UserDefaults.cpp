/*
 * Answers settings from two dictionaries, the stored values before the registered defaults, and
 * saves the stored ones to a file that other processes may write too. Reads go through lookup(),
 * which loads the file at first use, and the typed getters add a type check in typed(). Every
 * setter ends in setObject(), which also notes in one of three key sets how the next save must
 * treat the key. synchronize() reads the file again under a lock, lays those keys over it and
 * replaces it. One recursive mutex guards the dictionaries and the sets.
 */
#include "platform/foundation/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>

#include "platform/corefoundation/CfArray.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfData.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SafeFileReplace.h"
#include "platform/foundation/StandardPaths.h"
#include "platform/foundation/SystemLog.h"

namespace fs = std::filesystem;

namespace {

constexpr const char kFileName[] = "Brevane.plist";
// Settings files are small; anything far larger is not ours.
constexpr size_t kMaxFileSize = size_t(64) << 20;

// Folds only A to Z, so the result does not depend on the locale.
bool asciiEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Leading integer of a text, as the platform reads it ("42abc" is 42).
int64_t leadingInteger(const std::string& s) {
  // strtoll reports overflow only through errno, which must be cleared first. A number beyond 64
  // bits gives 0, not the nearest limit; so does a text without digits.
  errno = 0;
  long long v = std::strtoll(s.c_str(), nullptr, 10);
  return errno == ERANGE ? 0 : static_cast<int64_t>(v);
}

bool isScalarConvertible(const CfObject* o) {
  return o && (o->kind() == CfTypeKind::Number || o->kind() == CfTypeKind::Boolean || o->kind() == CfTypeKind::String);
}
// Booleans are left out, so stringForKey() does not answer a stored boolean as text.
bool isText(const CfObject* o) { return o && (o->kind() == CfTypeKind::String || o->kind() == CfTypeKind::Number); }
bool isData(const CfObject* o) { return o && o->kind() == CfTypeKind::Data; }
bool isArray(const CfObject* o) { return o && o->kind() == CfTypeKind::Array; }
bool isDictionary(const CfObject* o) { return o && o->kind() == CfTypeKind::Dictionary; }

// The object must not be null. A text is read as far as it is a number: "1.5x" gives 1.5.
double doubleOf(const CfObject* o) {
  switch (o->kind()) {
    case CfTypeKind::Number: return static_cast<const CfNumber*>(o)->doubleValue();
    case CfTypeKind::Boolean: return static_cast<const CfBoolean*>(o)->value() ? 1.0 : 0.0;
    case CfTypeKind::String: return std::strtod(static_cast<const CfString*>(o)->toUTF8().c_str(), nullptr);
    default: return 0;
  }
}

// Missing and damaged are kept apart because a save treats them differently: a missing file counts
// as an empty one, a damaged one is replaced by all this process has stored.
enum class FileState { ok, missing, damaged };

// The settings file's entries; `quiet` leaves the warnings of a missing or
// damaged file to the caller.
FileState readSettingsFile(const fs::path& path, Ref<CfDictionary>* entries, bool quiet) {
  // With an error_code these calls report a failure instead of throwing.
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (!quiet) SystemLogf("WARNING: no settings file at %s; using the defaults", path.c_str());
    return FileState::missing;
  }
  uintmax_t size = fs::file_size(path, ec);
  // Checked before reading, so an oversized file is never brought into memory.
  if (ec || size > kMaxFileSize) {
    if (!quiet)
      SystemLogf("WARNING: settings file %s cannot be read or is too large; using the defaults", path.c_str());
    return FileState::damaged;
  }
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened has its fail state set without end of file, and lands here.
  if (!in.good() && !in.eof()) {
    if (!quiet) SystemLogf("WARNING: settings file %s cannot be read; using the defaults", path.c_str());
    return FileState::damaged;
  }
  std::string error;
  std::vector<std::string> dropped;
  CfRef all = PropertyList::parseDictionaryEntries(bytes.data(), bytes.size(), &error, &dropped);
  if (!all) {
    if (!quiet)
      SystemLogf("WARNING: settings file %s is damaged (%s); using the defaults", path.c_str(), error.c_str());
    return FileState::damaged;
  }
  // An entry that cannot be read is dropped on its own.
  if (!quiet)
    for (const auto& d : dropped) SystemLogf("WARNING: settings entry %s; using its default", d.c_str());
  *entries = refCast<CfDictionary>(all);
  return FileState::ok;
}

// Held while one process reads the file and writes it again, so two copies
// quitting together do not each write over the other's changes.
class SettingsFileLock {
public:
  // The lock sits on a file of its own because a save replaces the settings file by renaming. A
  // lock on the settings file would stay with the old one, and the next process would lock the new
  // one without waiting.
  explicit SettingsFileLock(const fs::path& file) {
    const std::string path = file.string() + ".lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      SystemLogf("WARNING: settings lock %s cannot be opened: %s", path.c_str(), std::strerror(errno));
      return;
    }
    // Waits until the other process lets go; a signal can interrupt the wait, which then starts
    // again.
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {}
  }
  ~SettingsFileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
  }
  SettingsFileLock(const SettingsFileLock&) = delete;
  SettingsFileLock& operator=(const SettingsFileLock&) = delete;

private:
  int fd_ = -1;
};

}  // namespace

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults;
  return defaults;
}

UserDefaults::UserDefaults() : registered_(CfDictionary::make(true)), stored_(CfDictionary::make(true)) {}
UserDefaults::~UserDefaults() = default;

fs::path UserDefaults::filePath() const { return StandardPaths::configFolder() / kFileName; }

void UserDefaults::ensureLoaded() {
  if (!loaded_) {
    // Set before loading and whatever the outcome, so a missing file is not looked for, and warned
    // about, at every access.
    loaded_ = true;
    load();
  }
}

void UserDefaults::load() {
  stored_ = CfDictionary::make(true);
  // The three sets describe keys of the old stored_, so they are emptied along with it. Changes
  // not yet saved are forgotten.
  changed_.clear();
  lastWriterWins_.clear();
  fillIns_.clear();
  Ref<CfDictionary> entries;
  if (readSettingsFile(filePath(), &entries, false) == FileState::ok) stored_ = entries;
}

void UserDefaults::reloadForTesting() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  // Without this the next access would load once more and lose what was set in between.
  loaded_ = true;
  load();
}

void UserDefaults::registerDefaults(const CfDictionary& defaults) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  for (const void* k : defaults.keys()) {
    auto key = static_cast<const CfObject*>(k);
    // Lookups are by text, so an entry with any other kind of key could not be found.
    if (!key || key->kind() != CfTypeKind::String) continue;
    registered_->set(k, defaults.get(k));
  }
}

// The answer holds its own reference, so it stays valid after the mutex is released, even if
// another thread removes the key. fromStore is false both for a default and for no value.
CfRef UserDefaults::lookup(std::string_view key, bool* fromStore) {
  // typed() and setObject() call this with the mutex already held, which is why it is recursive.
  std::lock_guard<std::recursive_mutex> g(mutex_);
  ensureLoaded();
  if (CfObject* v = stored_->objectForKey(key)) {
    if (fromStore) *fromStore = true;
    return CfRef::retain(v);
  }
  if (fromStore) *fromStore = false;
  return CfRef::retain(registered_->objectForKey(key));
}

CfRef UserDefaults::objectForKey(std::string_view key) { return lookup(key); }

// With a list stored where a number is wanted and a registered default of 5, integerForKey() logs
// a warning and answers 5. A default of the wrong type gives null without a warning.
CfRef UserDefaults::typed(std::string_view key, bool (*accepts)(const CfObject*), const char* typeName) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  bool fromStore = false;
  CfRef v = lookup(key, &fromStore);
  if (!v || accepts(v.get())) return v;
  if (fromStore) {
    // A string_view need not end in a zero byte, so the length is passed with it.
    SystemLogf("WARNING: settings entry \"%.*s\" is not a %s; using its default", static_cast<int>(key.size()),
               key.data(), typeName);
    CfRef d = CfRef::retain(registered_->objectForKey(key));
    if (d && accepts(d.get())) return d;
  }
  return {};
}

bool UserDefaults::setObject(std::string_view key, const CfRef& value, Merge merge) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  ensureLoaded();
  if (!value) {
    removeObjectForKey(key);
    return true;
  }
  std::string error;
  // The store gets its own copy, so later changes to the caller's object do not reach it. The copy
  // also fails for values a property list cannot hold.
  CfRef copy = PropertyList::deepCopy(value.get(), &error);
  if (!copy) {
    SystemLogf("WARNING: settings entry \"%.*s\" not stored: %s", static_cast<int>(key.size()), key.data(),
               error.c_str());
    return false;
  }
  // The whole set of settings is handed over at every save: only a value
  // that differs from what this process answers is its own change.
  CfRef current = lookup(key);
  // Both facts must be taken before the value is stored; afterwards the lookup would find the new
  // value and nothing would count as changed.
  const bool same = current && current->isEqual(copy.get());
  const bool wasStored = stored_->objectForKey(key) != nullptr;
  stored_->setObject(key, copy);
  // With a default of 5 and nothing stored, setting 5 goes to fillIns_ and setting 7 to changed_.
  // Setting 7 again adds nothing, while going back to 5 is a change, because 7 was the answer by
  // then.
  if (merge == Merge::lastWriterWins)
    lastWriterWins_.emplace(key);
  else if (!same)
    changed_.emplace(key);
  else if (!wasStored)
    fillIns_.emplace(key);
  return true;
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  ensureLoaded();
  // A key that has only a default is left alone; the default cannot be removed here.
  if (!stored_->objectForKey(key)) return;
  stored_->removeObjectForKey(key);
  // A key in changed_ that is no longer in stored_ tells the merge to remove it from the file.
  changed_.emplace(key);
}

bool UserDefaults::boolForKey(std::string_view key) {
  CfRef v = typed(key, isScalarConvertible, "boolean");
  if (!v) return false;
  switch (v->kind()) {
    case CfTypeKind::Boolean: return static_cast<const CfBoolean*>(v.get())->value();
    case CfTypeKind::Number: {
      auto n = static_cast<const CfNumber*>(v.get());
      // A float is compared as a float: 0.5 cut to an integer would be 0 and read as false.
      return n->isFloat() ? n->doubleValue() != 0.0 : n->int64Value() != 0;
    }
    case CfTypeKind::String: {
      std::string s = static_cast<const CfString*>(v.get())->toUTF8();
      size_t b = s.find_first_not_of(" \t\n");
      // Blank text has no first character, and substr would throw on npos.
      std::string_view t = b == std::string::npos ? std::string_view() : std::string_view(s).substr(b);
      if (asciiEqualNoCase(t, "yes") || asciiEqualNoCase(t, "true")) return true;
      // " Yes" is true above; "yes please" matches neither word, has no leading integer and is
      // false; "2" is true.
      return leadingInteger(s) != 0;
    }
    default: return false;
  }
}

int64_t UserDefaults::integerForKey(std::string_view key) {
  CfRef v = typed(key, isScalarConvertible, "number");
  if (!v) return 0;
  switch (v->kind()) {
    case CfTypeKind::Number: return static_cast<const CfNumber*>(v.get())->int64Value();
    case CfTypeKind::Boolean: return static_cast<const CfBoolean*>(v.get())->value() ? 1 : 0;
    // "12.7" gives 12.
    case CfTypeKind::String: return leadingInteger(static_cast<const CfString*>(v.get())->toUTF8());
    default: return 0;
  }
}

double UserDefaults::doubleForKey(std::string_view key) {
  CfRef v = typed(key, isScalarConvertible, "number");
  return v ? doubleOf(v.get()) : 0.0;
}

float UserDefaults::floatForKey(std::string_view key) { return static_cast<float>(doubleForKey(key)); }

Ref<CfString> UserDefaults::stringForKey(std::string_view key) {
  CfRef v = typed(key, isText, "text");
  if (!v) return {};
  if (v->kind() == CfTypeKind::Number) return CfString::fromUTF8(v->description());
  return refCast<CfString>(v);
}

std::string UserDefaults::utf8StringForKey(std::string_view key, std::string_view fallback) {
  Ref<CfString> s = stringForKey(key);
  // The fallback also applies when a value exists but is not text or a number. A stored empty text
  // is answered as it is.
  return s ? s->toUTF8() : std::string(fallback);
}

Ref<CfData> UserDefaults::dataForKey(std::string_view key) { return refCast<CfData>(typed(key, isData, "data")); }
Ref<CfArray> UserDefaults::arrayForKey(std::string_view key) { return refCast<CfArray>(typed(key, isArray, "array")); }
Ref<CfDictionary> UserDefaults::dictionaryForKey(std::string_view key) {
  return refCast<CfDictionary>(typed(key, isDictionary, "dictionary"));
}

void UserDefaults::setBool(std::string_view key, bool v) { setObject(key, CfBoolean::from(v)); }
void UserDefaults::setInteger(std::string_view key, int64_t v) { setObject(key, CfNumber::fromInt64(v)); }
void UserDefaults::setFloat(std::string_view key, float v) {
  setObject(key, CfNumber::fromDouble(v, CfNumberType::Float32));
}
void UserDefaults::setDouble(std::string_view key, double v) { setObject(key, CfNumber::fromDouble(v)); }
void UserDefaults::setString(std::string_view key, std::string_view utf8) { setObject(key, CfString::fromUTF8(utf8)); }

// The file as another copy may have left it, with this process's changes
// over it. A damaged file gives way to everything this process holds.
Ref<CfDictionary> UserDefaults::mergedOverFile(const fs::path& path) {
  Ref<CfDictionary> merged;
  switch (readSettingsFile(path, &merged, true)) {
    case FileState::ok: break;
    case FileState::missing: merged = CfDictionary::make(true); break;
    // This is the stored dictionary itself, not a copy, so the caller must only read it.
    case FileState::damaged: return stored_;
  }
  // A default this copy holds goes where no copy has written the key.
  for (const std::string& key : fillIns_)
    if (CfObject* v = stored_->objectForKey(key); v && !merged->objectForKey(key))
      merged->setObject(key, CfRef::retain(v));
  // Comes after the fill-ins, so a real change wins over a default for the same key.
  for (const std::set<std::string, std::less<>>* keys : {&changed_, &lastWriterWins_})
    for (const std::string& key : *keys) {
      // If the file holds a=1, b=2, c=3 and this process set a to 5 and removed b, the result is
      // a=5, c=3: c was not touched here and stays as the file has it.
      if (CfObject* v = stored_->objectForKey(key))
        merged->setObject(key, CfRef::retain(v));
      else
        merged->removeObjectForKey(key);
    }
  return merged;
}

// The merged result is not taken back into stored_, so this process goes on answering its own
// values; another copy's changes show only after the file is loaded again.
bool UserDefaults::synchronize() {
  std::lock_guard<std::recursive_mutex> g(mutex_);
  ensureLoaded();
  fs::path path = filePath();
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // The folder must exist first, since the lock file is created in it. The lock is held to the end
  // of the function, over both the read and the write.
  SettingsFileLock lock(path);
  Ref<CfDictionary> merged = mergedOverFile(path);
  std::string error;
  std::vector<uint8_t> bytes = PropertyList::serialize(merged.get(), PropertyList::Format::Binary, &error);
  // An empty result means the serializer failed.
  if (bytes.empty()) {
    SystemLogf("WARNING: settings not saved to %s: %s", path.c_str(), error.c_str());
    return false;
  }
  const int e = SafeFileReplace::writeFile(path.string(), bytes.data(), bytes.size());
  const bool ok = e == 0;
  if (!ok) {
    SystemLogf("WARNING: settings not saved to %s: %s", path.c_str(), std::strerror(e));
    // changed_ is left as it is on failure, so the next call tries the same keys again.
    return false;
  }
  // Written: a later write leaves these keys to whoever changes them next.
  changed_.clear();
  // The other two sets are kept: lastWriterWins_ goes over the file at every write, and fillIns_
  // still fills only keys the file lacks.
  return true;
}

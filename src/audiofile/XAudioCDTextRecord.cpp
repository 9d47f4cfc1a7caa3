/*
 * Keeps a record's CD-Text and ID3 values and moves them through three paths: setters, undo state
 * and keyed archive. Setters run their store step inside change(), which announces it before and
 * after. Undo and project restore write the fields directly, while decoding an archive goes
 * through the setters and so normalises again. The undo state and the archive share the same keys.
 * The genre code and the genre name are linked: setting one adjusts the other.
 */
#include "audiofile/XAudioCDTextRecord.h"

#include <ctime>
#include <mutex>

#include "core/ReportError.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Indexed by genre code minus one. The order is part of the stored data, since undo states and
// archives keep the code, and the spelling matters because setId3Genre compares names exactly.
constexpr const char* kGenres[XAudioCDTextRecord::kNumOfGenres] = {
    "Other",
    "AdultContemporary",
    "AlternativeRock",
    "Childrens",
    "Classical",
    "ContemporaryChristian",
    "Country",
    "Dance",
    "EasyListening",
    "Erotic",
    "Folk",
    "Gospel",
    "HipHop",
    "Jazz",
    "Latin",
    "Musical",
    "NewAge",
    "Opera",
    "Operetta",
    "Pop",
    "Rap",
    "Reggae",
    "Rock",
    "RhythmAndBlues",
    "SoundEffects",
    "Soundtrack",
    "SpokenWord",
    "WorldMusic",
};

// Keys of the keyed coding and of the undo state, in coding order.
constexpr const char kTitleKey[] = "cdTextTitle";
constexpr const char kPerformerKey[] = "cdTextPerformer";
constexpr const char kSongWriterKey[] = "cdTextSongWriter";
constexpr const char kComposerKey[] = "cdTextComposer";
constexpr const char kArrangerKey[] = "cdTextArranger";
constexpr const char kMessageKey[] = "cdTextMessage";
constexpr const char kISRCKey[] = "cdTextISRCCode";
constexpr const char kGenreCodeKey[] = "cdTextGenreCode";
constexpr const char kAlbumKey[] = "id3Album";
constexpr const char kGenreKey[] = "id3Genre";
constexpr const char kYearKey[] = "id3Year";

// Builds a new string object, so the record does not share the one passed in. Null stays null and
// is kept apart from the empty text.
Ref<CfString> copyText(const Ref<CfString>& s) { return s ? makeRef<CfString>(s->utf16()) : Ref<CfString>(); }

Ref<CfString> emptyText() { return makeRef<CfString>(std::u16string()); }

int64_t currentGregorianYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 100 means the year 2000.
  return local.tm_year + 1900;
}

// A caller that passes no error slot learns of the failure from the return value alone.
void failWith(Ref<XError>* error, OSStatus code, const char* description) {
  if (error) *error = XError::make(code, description);
}

// An undo-state text: null when absent; anything but a text is invalid data.
Ref<CfString> stateText(const CfDictionary& entry, const char* key) {
  CfObject* o = entry.objectForKey(key);
  if (!o) return {};
  auto* s = dynamic_cast<CfString*>(o);
  ThrowIf(!s, kCXErrIErr);
  // Copied so that the restored record and the undo state hold separate text objects.
  return copyText(Ref<CfString>::retain(s));
}

// A missing key reads as 0 and a boolean as 1 or 0; any other kind of object throws, which
// doUndoState turns into a failed restore.
int64_t stateInteger(const CfDictionary& entry, const char* key) {
  CfObject* o = entry.objectForKey(key);
  if (!o) return 0;
  if (auto* n = dynamic_cast<CfNumber*>(o)) return n->int64Value();
  if (auto* b = dynamic_cast<CfBoolean*>(o)) return b->value() ? 1 : 0;
  ThrowCX(kCXErrIErr);
}

}  // namespace

// Code 1 and table entry 0 are the same genre, so a new record starts with a matching code and
// name.
XAudioCDTextRecord::XAudioCDTextRecord()
    : cdTextTitle_(emptyText()),
      cdTextPerformer_(emptyText()),
      cdTextSongWriter_(emptyText()),
      cdTextComposer_(emptyText()),
      cdTextArranger_(emptyText()),
      cdTextMessage_(emptyText()),
      cdTextISRCCode_(emptyText()),
      cdTextGenreCode_(1),
      id3Album_(emptyText()),
      id3Genre_(CfString::fromUTF8(kGenres[0])),
      id3Year_(currentGregorianYear()) {}

// Null texts stay null rather than becoming empty, which copy() relies on for an exact duplicate.
XAudioCDTextRecord::XAudioCDTextRecord(const Ref<CfString>& cdTextTitle, const Ref<CfString>& cdTextPerformer,
                                       const Ref<CfString>& cdTextSongWriter, const Ref<CfString>& cdTextComposer,
                                       const Ref<CfString>& cdTextArranger, const Ref<CfString>& cdTextMessage,
                                       const Ref<CfString>& cdTextISRCCode, int64_t cdTextGenreCode,
                                       const Ref<CfString>& id3Album, const Ref<CfString>& id3Genre, int64_t id3Year)
    : cdTextTitle_(copyText(cdTextTitle)),
      cdTextPerformer_(copyText(cdTextPerformer)),
      cdTextSongWriter_(copyText(cdTextSongWriter)),
      cdTextComposer_(copyText(cdTextComposer)),
      cdTextArranger_(copyText(cdTextArranger)),
      cdTextMessage_(copyText(cdTextMessage)),
      cdTextISRCCode_(copyText(cdTextISRCCode)),
      cdTextGenreCode_(cdTextGenreCode),
      id3Album_(copyText(id3Album)),
      id3Genre_(copyText(id3Genre)),
      id3Year_(id3Year) {}

Ref<XAudioCDTextRecord> XAudioCDTextRecord::initWithUndoState(const CfDictionary& state) {
  if (!state.objectForKey(kClassName)) return {};
  // The defaults do not survive a successful restore: a key missing from the entry gives a null
  // text or 0, not the empty text or the current year.
  Ref<XAudioCDTextRecord> r = makeRef<XAudioCDTextRecord>();
  r->doUndoState(state, nullptr, nullptr);
  return r;
}

Ref<XAudioCDTextRecord> XAudioCDTextRecord::copy() const {
  return makeRef<XAudioCDTextRecord>(cdTextTitle_, cdTextPerformer_, cdTextSongWriter_, cdTextComposer_,
                                     cdTextArranger_, cdTextMessage_, cdTextISRCCode_, cdTextGenreCode_, id3Album_,
                                     id3Genre_, id3Year_);
}

// Also serves as the range check for codes: 14 gives kGenres[13], "Jazz", while 0 and 29 give
// null.
const char* XAudioCDTextRecord::genreName(int64_t code) noexcept {
  return code >= 1 && code <= kNumOfGenres ? kGenres[code - 1] : nullptr;
}

// Runs the store step between the two notifications, so observers of the first still read the old
// value and observers of the second the new one. The key callbacks come last and only when a key
// is given; the ISRC, album, ID3 genre and year setters give none.
template <class F>
void XAudioCDTextRecord::change(F&& store, std::string_view key) {
  NotificationCenter& nc = NotificationCenter::defaultCenter();
  nc.post(kXAudioCDTextRecordWillChange, CfRef::retain(this));
  store();
  nc.post(kXAudioCDTextRecordChanged, CfRef::retain(this));
  if (!key.empty()) changeCallbacks_.notify(key);
}

void XAudioCDTextRecord::setCdTextTitle(const Ref<CfString>& v) {
  change([&] { cdTextTitle_ = copyText(v); }, "cdTextTitle");
}
void XAudioCDTextRecord::setCdTextPerformer(const Ref<CfString>& v) {
  change([&] { cdTextPerformer_ = copyText(v); }, "cdTextPerformer");
}
void XAudioCDTextRecord::setCdTextSongWriter(const Ref<CfString>& v) {
  change([&] { cdTextSongWriter_ = copyText(v); }, "cdTextSongWriter");
}
void XAudioCDTextRecord::setCdTextComposer(const Ref<CfString>& v) {
  change([&] { cdTextComposer_ = copyText(v); }, "cdTextComposer");
}
void XAudioCDTextRecord::setCdTextArranger(const Ref<CfString>& v) {
  change([&] { cdTextArranger_ = copyText(v); }, "cdTextArranger");
}
void XAudioCDTextRecord::setCdTextMessage(const Ref<CfString>& v) {
  change([&] { cdTextMessage_ = copyText(v); }, "cdTextMessage");
}

void XAudioCDTextRecord::setCdTextISRCCode(const Ref<CfString>& v) {
  change([&] {
    // Null clears the field instead of storing an empty text.
    if (!v) {
      cdTextISRCCode_.reset();
      return;
    }
    std::u16string s;
    // Drops only the plain space character: "AB CDE 12" becomes "ABCDE12", but a hyphen or tab
    // stays.
    for (char16_t c : v->utf16())
      if (c != u' ') s.push_back(c);
    cdTextISRCCode_ = makeRef<CfString>(std::move(s));
  });
}

void XAudioCDTextRecord::setCdTextGenreCode(int64_t v) {
  change(
      [&] {
        // Code and name change within one store step, so the second notification finds them
        // matching. A code of 40 is stored as 1 and the name becomes "Other".
        cdTextGenreCode_ = genreName(v) ? v : 1;
        id3Genre_ = CfString::fromUTF8(genreName(cdTextGenreCode_));
      },
      "cdTextGenreCode");
}

void XAudioCDTextRecord::setId3Album(const Ref<CfString>& v) {
  // Keeps the caller's text object itself, unlike the CD-Text setters, which copy.
  change([&] { id3Album_ = v; });
}

void XAudioCDTextRecord::setId3Genre(const Ref<CfString>& v) {
  // Returns before change(), so no notification goes out. initWithCoder depends on this: an
  // archive without a genre name keeps the name derived from the code.
  if (!v || v->length() == 0) return;
  change([&] {
    id3Genre_ = v;
    // The fallback for a name outside the table. "Jazz" ends with code 14; "jazz" differs in case,
    // so it keeps its own spelling with code 1.
    cdTextGenreCode_ = 1;
    for (int64_t code = 1; code <= kNumOfGenres; ++code) {
      if (v->utf16() == CfString::utf8ToUtf16(kGenres[code - 1])) {
        cdTextGenreCode_ = code;
        break;
      }
    }
  });
}

void XAudioCDTextRecord::setId3Year(int64_t v) {
  change([&] { id3Year_ = v; });
}

// Builds the whole entry before touching the state, so a failure leaves the state as it was. A
// null text comes back from a restore as the empty text.
bool XAudioCDTextRecord::prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    // An empty reference is recorded as the empty text: a state entry cannot
    // be empty, and leaving the key out would lose the field.
    auto text = [](const Ref<CfString>& s) -> CfRef { return s ? CfRef(s) : CfRef(emptyText()); };
    Ref<CfDictionary> entry = CfDictionary::make(true);
    entry->setObject(kTitleKey, text(cdTextTitle_));
    entry->setObject(kPerformerKey, text(cdTextPerformer_));
    entry->setObject(kSongWriterKey, text(cdTextSongWriter_));
    entry->setObject(kComposerKey, text(cdTextComposer_));
    entry->setObject(kArrangerKey, text(cdTextArranger_));
    entry->setObject(kMessageKey, text(cdTextMessage_));
    entry->setObject(kISRCKey, text(cdTextISRCCode_));
    entry->setObject(kGenreCodeKey, CfNumber::fromInt64(cdTextGenreCode_));
    entry->setObject(kAlbumKey, text(id3Album_));
    entry->setObject(kGenreKey, text(id3Genre_));
    entry->setObject(kYearKey, CfNumber::fromInt64(id3Year_));
    ThrowIf(!state.isMutable(), kCXErrParam);
    state.setObject(kClassName, entry);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDTextRecord prepareUndoState", e.GetCode());
    failWith(error, e.GetCode(), "ERROR: XAudioCDTextRecord Unable to prepare Undo Data");
    return false;
  }
}

bool XAudioCDTextRecord::doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary*) {
  try {
    auto* entry = dynamic_cast<CfDictionary*>(state.objectForKey(kClassName));
    // The cast gives null both for a missing entry and for one that is not a dictionary, so either
    // case ends here.
    ThrowIf(!entry, kCXErrIErr);
    cdTextTitle_ = stateText(*entry, kTitleKey);
    cdTextPerformer_ = stateText(*entry, kPerformerKey);
    cdTextSongWriter_ = stateText(*entry, kSongWriterKey);
    cdTextComposer_ = stateText(*entry, kComposerKey);
    cdTextArranger_ = stateText(*entry, kArrangerKey);
    cdTextMessage_ = stateText(*entry, kMessageKey);
    cdTextISRCCode_ = stateText(*entry, kISRCKey);
    // Code and name are restored as recorded, without matching them again: code 14 with the name
    // "Bebop" survives an undo, whereas decoding an archive would turn the code into 1.
    cdTextGenreCode_ = stateInteger(*entry, kGenreCodeKey);
    id3Album_ = stateText(*entry, kAlbumKey);
    id3Genre_ = stateText(*entry, kGenreKey);
    id3Year_ = stateInteger(*entry, kYearKey);
    return true;
  } catch (const CXException& e) {
    ReportError("XAudioCDTextRecord doUndoState", e.GetCode());
    failWith(error, e.GetCode(), "ERROR: XAudioCDTextRecord Unable to restore Undo Data");
    return false;
  }
}

// Projects share the undo format, so renaming a key or changing a value's type there also affects
// projects already saved.
bool XAudioCDTextRecord::prepareProjectRestore(CfDictionary& state, Ref<XError>* error) {
  return prepareUndoState(state, error, nullptr);
}

bool XAudioCDTextRecord::projectRestore(const CfDictionary& state, Ref<XError>* error) {
  return doUndoState(state, error, nullptr);
}

// A null genre name written as empty is ignored by the setter on decoding, so the name then
// follows the code: code 14 reads back as "Jazz".
void XAudioCDTextRecord::encodeWithCoder(KeyedArchiver& coder) const {
  // An empty reference is written as the empty text so the key is never lost.
  auto text = [&](const char* key, const Ref<CfString>& s) {
    coder.encodeString(key, s ? s->toUTF8() : std::string());
  };
  text(kTitleKey, cdTextTitle_);
  text(kPerformerKey, cdTextPerformer_);
  text(kSongWriterKey, cdTextSongWriter_);
  text(kComposerKey, cdTextComposer_);
  text(kArrangerKey, cdTextArranger_);
  text(kMessageKey, cdTextMessage_);
  text(kISRCKey, cdTextISRCCode_);
  coder.encodeInt64(kGenreCodeKey, cdTextGenreCode_);
  text(kAlbumKey, id3Album_);
  text(kGenreKey, id3Genre_);
  coder.encodeInt64(kYearKey, id3Year_);
}

// Reads each text as an object rather than a string, to tell a missing key, which gives null, from
// a value of the wrong kind, which sets the flag. The flag is checked once at the end, after the
// setters have run and posted their notifications.
Ref<XAudioCDTextRecord> XAudioCDTextRecord::initWithCoder(KeyedUnarchiver& coder) {
  bool bad = false;
  auto text = [&](const char* key) -> Ref<CfString> {
    if (!coder.containsValueForKey(key)) return {};
    CfRef o = coder.decodeObject(key);
    Ref<CfString> s = refCast<CfString>(o);
    if (o && !s) bad = true;
    return s;
  };
  // The root object's plain state; every value then goes through its setter.
  Ref<XAudioCDTextRecord> r = Ref<XAudioCDTextRecord>::adopt(new XAudioCDTextRecord(RootInit{}));
  r->setCdTextTitle(text(kTitleKey));
  r->setCdTextPerformer(text(kPerformerKey));
  r->setCdTextSongWriter(text(kSongWriterKey));
  r->setCdTextComposer(text(kComposerKey));
  r->setCdTextArranger(text(kArrangerKey));
  r->setCdTextMessage(text(kMessageKey));
  r->setCdTextISRCCode(text(kISRCKey));
  // A missing code reads as 0, which the setter turns into 1.
  r->setCdTextGenreCode(coder.decodeInt64ForKey(kGenreCodeKey, 0));
  r->setId3Album(text(kAlbumKey));
  // Must follow the genre code. The name is applied last and decides the code; in the reverse
  // order the code's table name would overwrite a custom name such as "Bebop".
  r->setId3Genre(text(kGenreKey));
  // A missing year stays 0; the current year is a default of the public constructor only.
  r->setId3Year(coder.decodeInt64ForKey(kYearKey, 0));
  if (bad) {
    coder.failWithError("XAudioCDTextRecord: a text field holds another kind of object");
    return {};
  }
  return r;
}

void XAudioCDTextRecord::registerArchiveClass() {
  // The flag makes repeated or concurrent calls register the factory once.
  static std::once_flag once;
  std::call_once(once, [] {
    ArchiveClassRegistry::registerClass(kClassName,
                                        [](KeyedUnarchiver& coder) -> CfRef { return initWithCoder(coder); });
  });
}

#pragma once
// The text metadata of a disc or a CD track: the CD-Text fields and the three
// ID3 fields CD-Text lacks. Each setter posts kXAudioCDTextRecordWillChange
// before and kXAudioCDTextRecordChanged after the change, with the record as
// object. Main thread; the record does not lock.

#include <array>
#include <cstdint>
#include <string_view>

#include "core/XAudioProjectClient.h"
#include "core/XChangeCallbacks.h"
#include "core/XController.h"
#include "core/XUndoer.h"
#include "core/XError.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfString.h"
#include "platform/foundation/ArchiveCoding.h"

inline constexpr const char kXAudioCDTextRecordWillChange[] = "kXAudioCDTextRecordWillChange";
inline constexpr const char kXAudioCDTextRecordChanged[] = "kXAudioCDTextRecordChanged";

class XAudioCDTextRecord : public XController, public ArchiveCoding, public XUndoer, public XAudioProjectClient {
public:
  static constexpr const char kClassName[] = "XAudioCDTextRecord";

  // Empty texts, genre 1 ("Other"), the current year.
  XAudioCDTextRecord();
  // Copies the nine texts and keeps both numbers exactly as given: no blank
  // removal, no genre check, no notification.
  XAudioCDTextRecord(const Ref<CfString>& cdTextTitle, const Ref<CfString>& cdTextPerformer,
                     const Ref<CfString>& cdTextSongWriter, const Ref<CfString>& cdTextComposer,
                     const Ref<CfString>& cdTextArranger, const Ref<CfString>& cdTextMessage,
                     const Ref<CfString>& cdTextISRCCode, int64_t cdTextGenreCode, const Ref<CfString>& id3Album,
                     const Ref<CfString>& id3Genre, int64_t id3Year);

  // A record restored from an undo state; null when the state has no entry
  // for this class.
  static Ref<XAudioCDTextRecord> initWithUndoState(const CfDictionary& state);
  // An exact duplicate, normalised or not.
  Ref<XAudioCDTextRecord> copy() const;

  // The 28 genre names by CD-Text genre code (1 to 28).
  static constexpr int64_t kNumOfGenres = 28;
  // The table name of a code in 1 to 28, else null.
  static const char* genreName(int64_t code) noexcept;

  const Ref<CfString>& cdTextTitle() const noexcept { return cdTextTitle_; }
  const Ref<CfString>& cdTextPerformer() const noexcept { return cdTextPerformer_; }
  const Ref<CfString>& cdTextSongWriter() const noexcept { return cdTextSongWriter_; }
  const Ref<CfString>& cdTextComposer() const noexcept { return cdTextComposer_; }
  const Ref<CfString>& cdTextArranger() const noexcept { return cdTextArranger_; }
  const Ref<CfString>& cdTextMessage() const noexcept { return cdTextMessage_; }
  const Ref<CfString>& cdTextISRCCode() const noexcept { return cdTextISRCCode_; }
  int64_t cdTextGenreCode() const noexcept { return cdTextGenreCode_; }
  const Ref<CfString>& id3Album() const noexcept { return id3Album_; }
  const Ref<CfString>& id3Genre() const noexcept { return id3Genre_; }
  int64_t id3Year() const noexcept { return id3Year_; }

  // The CD-Text setters store a copy; a null text stores an empty reference.
  // Called with the key ("cdTextTitle", "cdTextGenreCode", ...) after a change.
  XChangeCallbacks& changeCallbacks() noexcept { return changeCallbacks_; }

  void setCdTextTitle(const Ref<CfString>& v);
  void setCdTextPerformer(const Ref<CfString>& v);
  void setCdTextSongWriter(const Ref<CfString>& v);
  void setCdTextComposer(const Ref<CfString>& v);
  void setCdTextArranger(const Ref<CfString>& v);
  void setCdTextMessage(const Ref<CfString>& v);
  // Stores the code without its blanks.
  void setCdTextISRCCode(const Ref<CfString>& v);
  // A code outside 1 to 28 becomes 1; the ID3 genre follows the code.
  void setCdTextGenreCode(int64_t v);
  void setId3Album(const Ref<CfString>& v);
  // An empty name changes nothing; otherwise the code becomes the name's table
  // code (exact match), or 1.
  void setId3Genre(const Ref<CfString>& v);
  void setId3Year(int64_t v);

  // Undo state: one entry "XAudioCDTextRecord" holding the eleven values.
  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // Stores the values directly, without the setters: no notification, no
  // normalisation. 'iErr' without a valid entry.
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  // A project stores exactly the undo state.
  bool prepareProjectRestore(CfDictionary& state, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& state, Ref<XError>* error) override;

  // Keyed coding. Decoding passes every value through its setter.
  const char* archiveClassName() const override { return kClassName; }
  void encodeWithCoder(KeyedArchiver& coder) const override;
  static Ref<XAudioCDTextRecord> initWithCoder(KeyedUnarchiver& coder);
  // Makes keyed archives able to rebuild records; idempotent.
  static void registerArchiveClass();

protected:
  ~XAudioCDTextRecord() override = default;

private:
  struct RootInit {};
  explicit XAudioCDTextRecord(RootInit) {}
  template <class F>
  void change(F&& store, std::string_view key = {});
  XChangeCallbacks changeCallbacks_;

  Ref<CfString> cdTextTitle_, cdTextPerformer_, cdTextSongWriter_, cdTextComposer_, cdTextArranger_, cdTextMessage_,
      cdTextISRCCode_;
  int64_t cdTextGenreCode_ = 0;
  Ref<CfString> id3Album_, id3Genre_;
  int64_t id3Year_ = 0;
};

#pragma once
// A player that plays and exposes one stretch of its file, a region given
// as start and length: positions run from 0 to the region's length and
// position 0 reads the region's first frame. The player holds its own copy
// of the region and follows changes of its start and length.

#include <atomic>

#include "players/XAudioFilePlayer.h"

#include "audiofile/XAudioRegion.h"

inline constexpr const char kXAudioFileRegionPlayerRegionChanged[] = "kXAudioFileRegionPlayerRegionChanged";

class XAudioFileRegionPlayer : public XAudioFilePlayer {
public:
  static constexpr const char kClassName[] = "XAudioFileRegionPlayer";
  static constexpr const char kStateKey[] = "XAudioFileRegionPlayer";

  XAudioFileRegionPlayer(uint32_t numOfChannels, uint32_t numOfSendEfx);
  // The player over the file with a region covering all of it.
  static Ref<XAudioFileRegionPlayer> initByAudioFile(const Ref<XAudioFile>& file, uint32_t numOfChannels,
                                                     uint32_t numOfSendEfx);

  Ref<XAudioRegion> region() const { return region_; }
  // Keeps a copy; null drops the region.
  void setRegion(const XAudioRegion* region);
  uint64_t start() const;
  void setStart(uint64_t start);
  uint64_t length() const;
  void setLength(uint64_t length);
  uint64_t end() const;
  // Length end - start, 0 when end lies before start.
  void setEnd(uint64_t end);
  void setStart(uint64_t start, uint64_t length);
  Ref<CfString> regionTitle() const;
  void setRegionTitle(const Ref<CfString>& title);
  void setTitle(const Ref<CfString>& title) override;

  uint64_t audioFileNumOfFrames() const override;
  // The whole file's length.
  uint64_t maxRegionEndValue() const;
  uint64_t audioSelectionMaxValue(const XAudioSelection& selection) override;
  OSStatus cleanProcessorHistory() override { return XAudioFilePlayer::cleanProcessorHistory(); }
  void notifyAudioFilePlayerRegionChanged();

  bool prepareUndoState(CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  bool doUndoState(const CfDictionary& state, Ref<XError>* error, const CfDictionary* userData) override;
  using XAudioFilePlayer::doUndoState;
  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XAudioFileRegionPlayer() override;
  // Common initialisation of the region players: a region over the whole file.
  void regionPlayerCommonInit();
  void setAudioFileSelf(const Ref<XAudioFile>& file) override;
  uint64_t realTimeNumOfFrames() const noexcept override;
  // Its undo state restores the region it plays, never the file's content,
  // markers or regions, and its title names the region, not the file: a
  // layout of many regions of one file would carry the file once per
  // region, and every region's title would retitle the file for all.
  bool standsForItsFile() const override { return false; }
  virtual void regionStartHasBeenChanged() {}
  virtual void regionLengthHasBeenChanged() {}

private:
  void regionChanged(const XAudioRegion* region, std::string_view key);

  Ref<XAudioRegion> region_;
  std::atomic<uint64_t> regionLength_{0};
};

/*
 * Keeps one list of players beside the inherited transport, without playing or checking them here.
 */
#pragma once
// A transport user that holds a list of audio-file players.

#include "editing/XAudioTransportUser.h"
#include "platform/corefoundation/CfArray.h"

class XMultiAudioFilePlayer : public XAudioTransportUser {
public:
  static constexpr const char kClassName[] = "XMultiAudioFilePlayer";

  explicit XMultiAudioFilePlayer(uint32_t numOfChannels);

  Ref<CfArray> audioFilePlayersList() const { return audioFilePlayersList_; }
  // Replaces the list as a whole, without a lock; a null list is accepted and then handed out as
  // null.
  void setAudioFilePlayersList(const Ref<CfArray>& list) { audioFilePlayersList_ = list; }

  const char* archiveClassName() const override { return kClassName; }

protected:
  ~XMultiAudioFilePlayer() override = default;

private:
  Ref<CfArray> audioFilePlayersList_;
};

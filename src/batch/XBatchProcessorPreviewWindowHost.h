#pragma once
// What the batch preview asks of its window: the player it shows and plays,
// and its visibility. The GUI installs the maker of its window; without one
// the preview plays with no window.

#include <functional>

#include "platform/corefoundation/CfRef.h"

class XAudioFilePlayer;

class XBatchProcessorPreviewWindowHost : public CfObject {
public:
  // Held weakly by the window.
  virtual void setAudioFilePlayer(XAudioFilePlayer* player) = 0;
  virtual void setIsVisible(bool visible) = 0;
  virtual bool isVisible() const = 0;

  using Factory = std::function<Ref<XBatchProcessorPreviewWindowHost>()>;
  static void setFactory(Factory factory);
  static Ref<XBatchProcessorPreviewWindowHost> make();

protected:
  ~XBatchProcessorPreviewWindowHost() override = default;
};

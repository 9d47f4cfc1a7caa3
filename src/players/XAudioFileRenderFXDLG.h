#pragma once
// The model side of the render-effects sheet: what the player hands it (the
// player whose insert effects are rendered, the proposed file name) and what
// it reads back (the answer, the file name, whether the new file opens in
// the editor, and the export parameters of the rendering: the effects chain,
// the tail with its length in frames and its fade-out). The editor GUI
// installs the maker of the real sheet; without one no sheet opens.
// Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class XAudioFileExportPrms;
class XAudioFilePlayer;

class XAudioFileRenderFXDLG : public CfObject {
public:
  using Maker = std::function<Ref<XAudioFileRenderFXDLG>()>;
  using Completion = std::function<void()>;

  static void setMaker(Maker maker);
  static Ref<XAudioFileRenderFXDLG> makeDialog();

  // The tail of a length typed in milliseconds: below 1 ms none, else the
  // frames at the rate, truncated.
  static uint64_t tailLengthFrames(int64_t milliseconds, double sampleRate);
  // One plain name for a file in the project's folder: no folder parts, no
  // control characters, no leading dots; `fallback` when nothing is left.
  static std::string plainFileName(std::string_view typed, std::string_view fallback);

  // Held weakly.
  void setAudioFilePlayer(XAudioFilePlayer* player);
  Ref<XAudioFilePlayer> audioFilePlayer() const;

  int64_t response() const noexcept { return response_; }

  virtual std::string fileName() const = 0;
  virtual void setFileName(const std::string& name) = 0;
  virtual bool mustLoadOnAudioFileEditor() const = 0;
  virtual bool addTail() const = 0;
  virtual bool applyFadeOut() const = 0;
  // The tail length as typed, in milliseconds.
  virtual int64_t fadeOutLengthValue() const = 0;

  // The player's effects chain, the tail and fade-out choices and the tail
  // in frames at the file's rate.
  Ref<XAudioFileExportPrms> outputPrms() const;

  void beginSheet(Completion completion);
  bool isSheetOpen() const noexcept { return static_cast<bool>(completion_); }
  void endSheet();

  // Set the answer and let the player end the sheet.
  void okButton();
  void cancelButton();

protected:
  XAudioFileRenderFXDLG() = default;
  ~XAudioFileRenderFXDLG() override;

  virtual void showSheet() = 0;
  virtual void hideSheet() {}

private:
  WeakRef<CfObject> player_;
  int64_t response_ = 1001;
  Completion completion_;
};

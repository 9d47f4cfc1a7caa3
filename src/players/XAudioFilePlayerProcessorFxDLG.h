#pragma once
// The model side of the effect sheet: the player hands it the effect slot
// being applied and the slot's editor view; the GUI embeds the view (or
// builds one for the effect) and throws when no editor can be shown in a
// sheet, so the player can fall back to its alert. Main thread only.

#include "players/XAudioFilePlayerProcessorPrmsDLG.h"

class XAudioEffectControl;

class XAudioFilePlayerProcessorFxDLG : public XAudioFilePlayerProcessorPrmsDLG {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorFxDLG";

  // Keeps the slot and lets the GUI install the view; null view: the
  // effect has no editor view of its own.
  void installPluginView(const CfRef& viewController, const Ref<XAudioEffectControl>& slot);
  Ref<XAudioEffectControl> audioEffectControl() const;
  CfRef pluginViewController() const { return viewController_; }

protected:
  XAudioFilePlayerProcessorFxDLG() = default;
  ~XAudioFilePlayerProcessorFxDLG() override;
  // Puts the editor into the sheet; throws a CXException when it cannot.
  virtual void installPluginViewSelf(const CfRef& viewController, XAudioEffectControl& slot) = 0;

private:
  CfRef viewController_;
  Ref<CfObject> slot_;
};

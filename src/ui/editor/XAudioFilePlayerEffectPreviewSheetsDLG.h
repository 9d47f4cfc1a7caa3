/*
 * Declares three thin subclasses of one sheet template, pairing a processing class with the panel
 * that edits its effect. The subclasses add just a nib name and a container count, which the
 * template can ask for through virtual calls; the rest of their behaviour is inherited.
 */
#pragma once
// The speed-and-pitch, pitch-shift and time-stretch sheets: each shows its
// processing panel over the transport strip that plays the selection (or the
// whole file) through the preview's processor; OK renders it into the file.

#include "players/XAudioFilePlayerProcessorFreqShifterDLG.h"
#include "players/XAudioFilePlayerProcessorSpeedPitchChangeDLG.h"
#include "players/XAudioFilePlayerProcessorTimeStretcherDLG.h"
#include "ui/editor/XEffectPreviewPanelSheetDLG.h"
#include "ui/effects/XBREVEffectAUPitchShifterGUI.h"
#include "ui/effects/XBREVEffectAUTimeStretcherGUI.h"
#include "ui/effects/XBREVEffectPitchChangerGUI.h"

class XAudioFilePlayerProcessorSpeedPitchChangeSheetDLG
    : public XEffectPreviewPanelSheetDLG<XAudioFilePlayerProcessorSpeedPitchChangeDLG, XBREVEffectPitchChangerGUI> {
public:
  // Equals the name of the processing class in the first template argument, without the "Sheet" of
  // this class's own name.
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorSpeedPitchChangeDLG";

protected:
  // Protected, so code outside the class family can neither delete a sheet directly nor place one
  // on the stack.
  ~XAudioFilePlayerProcessorSpeedPitchChangeSheetDLG() override = default;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  int numOfContainers() const override { return 5; }
};

class XAudioFilePlayerProcessorFreqShifterSheetDLG
    : public XEffectPreviewPanelSheetDLG<XAudioFilePlayerProcessorFreqShifterDLG, XBREVEffectAUPitchShifterGUI> {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorFreqShifterDLG";

protected:
  ~XAudioFilePlayerProcessorFreqShifterSheetDLG() override = default;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  int numOfContainers() const override { return 5; }
};

class XAudioFilePlayerProcessorTimeStretcherSheetDLG
    : public XEffectPreviewPanelSheetDLG<XAudioFilePlayerProcessorTimeStretcherDLG, XBREVEffectAUTimeStretcherGUI> {
public:
  static constexpr const char kNibName[] = "XAudioFilePlayerProcessorTimeStretcherDLG";

protected:
  ~XAudioFilePlayerProcessorTimeStretcherSheetDLG() override = default;
  QString nibName() const override { return QString::fromLatin1(kNibName); }
  // This sheet has seven containers where the other two have five, so the count cannot move into
  // the shared template as one constant.
  int numOfContainers() const override { return 7; }
};

// The player's key map: an open sheet takes every key; otherwise Delete
// cuts the selection and the Command combinations of the table below run
// the editing commands, each validated as its menu entry is. Everything
// else goes to the transport's keys. Main thread only.
#include <string_view>

#include "core/XKeyboardUtilities.h"
#include "players/XAudioFilePlayer.h"
#include "players/XEffectPreviewAudioFilePlayer.h"

namespace {

constexpr uint64_t kShift = XKeyboardUtilities::kShiftKeyFlag;
constexpr uint64_t kControl = XKeyboardUtilities::kControlKeyFlag;
constexpr uint64_t kOption = XKeyboardUtilities::kOptionKeyFlag;
constexpr char kDeleteCharacter = 0x7F;

struct KeyCommand {
  uint64_t modifiers;  // with Command
  char key;
  const char* action;
  bool direct;  // performed without validation
};

constexpr KeyCommand kKeyCommands[] = {
    {0, 'c', "copyIntoClipboard:", true},
    {0, 'x', "cutSelection:", false},
    {0, 'v', "paste:", false},
    {0, 't', "trimSelection:", false},
    {0, 'g', "normalize:", false},
    {0, 'f', "fadeIn:", false},
    {kShift, 'X', "cutEditorCut:", false},
    {kShift, 'V', "cutEditorInsert:", false},
    {kShift, 'Y', "cutEditorReplace:", false},
    {kShift, 'G', "applyGain:", false},
    {kShift, 'F', "fadeOut:", false},
    {kShift, 'E', "analizeAndRepair:", false},
    {kShift, 'O', "openAudioFileIntoEditor:", false},
    {kControl, 'x', "cutAfterPlaybackCursor:", false},
    {kControl, 'a', "appendClipboard:", false},
    {kControl, 'r', "repeatSelection:", false},
    {kControl, 'l', "toggleLoopWindow", true},
    {kControl, 's', "saveEdits:", false},
    {kControl, 'c', "duplicateAudioFile:", false},
    {kControl, 'n', "newAudioFileIntoEditor:", false},
    {kOption, 'g', "normalizeTo:", false},
    {kOption, 'f', "fadeInOutEditor:", false},
    {kOption, 't', "trimLoop:", false},
    {kOption, 'x', "cutAfterLoopEnd:", false},
    {kOption, 'r', "resample:", false},
    {kOption, 'e', "repairSelection:", false},
    {kOption, 'l', "xFadeLoop:", false},
    {kOption, 'u', "regionFromSelection:", false},
    {kControl | kOption, 'x', "cutAfterSelectionEnd:", false},
};

}  // namespace

XKeyDownResponder* XAudioFilePlayer::currentKeyDownResponder() {
  if (XKeyDownResponder* sheet = tempKeyDownResponder()) return sheet;
  return this;
}

void XAudioFilePlayer::setTempKeyDownResponder(CfObject* responder) {
  tempKeyDownResponder_ = dynamic_cast<XKeyDownResponder*>(responder);
  tempKeyDownResponderObject_ = tempKeyDownResponder_ ? WeakRef<CfObject>(responder) : WeakRef<CfObject>();
}

XKeyDownResponder* XAudioFilePlayer::tempKeyDownResponder() const {
  // A sheet that went away without clearing the slot no longer gets keys.
  return tempKeyDownResponderObject_.expired() ? nullptr : tempKeyDownResponder_;
}

bool XAudioFilePlayer::keyDown(const CfRef& sender, const XKeyEvent& event) {
  if (XKeyDownResponder* sheet = tempKeyDownResponder()) {
    // Held while the sheet handles the key: it may end itself meanwhile.
    Ref<CfObject> keep = tempKeyDownResponderObject_.lock();
    return keep && sheet->keyDown(sender, event);
  }
  if (!useKeyCmdsForEditing()) return XAudioTransportUser::keyDown(sender, event);

  const std::string& characters = event.charactersIgnoringModifiers;
  const uint64_t flags = event.modifierFlags;
  if (!(flags & XKeyboardUtilities::kCommandKeyFlag)) {
    if (characters.size() == 1 && characters[0] == kDeleteCharacter) return doKeyAction("cutSelection:");
    return XAudioTransportUser::keyDown(sender, event);
  }
  if (characters.size() == 1) {
    // Caps Lock, the numeric pad and the function keys do not count.
    const uint64_t modifiers = flags & (kShift | kControl | kOption);
    for (const KeyCommand& k : kKeyCommands) {
      if (k.modifiers != modifiers || k.key != characters[0]) continue;
      if (!k.direct) return doKeyAction(k.action);
      performAction(k.action, CfRef::retain(this));
      return true;
    }
  }
  return XAudioTransportUser::keyDown(sender, event);
}

bool XAudioFilePlayer::keyUp(const CfRef& sender, const XKeyEvent& event) {
  return XAudioTransportUser::keyUp(sender, event);
}

void XAudioFilePlayer::beginSheetTakingKeys(XAudioFilePlayerProcessorPrmsDLG* sheet, std::function<void()> completion) {
  if (!sheet) return;
  Ref<XEffectPreviewAudioFilePlayer> preview = sheet->effectPreviewAudioFilePlayer();
  setTempKeyDownResponder(preview.get());
  Ref<XAudioFilePlayer> self = Ref<XAudioFilePlayer>::retain(this);
  sheet->beginSheet([self, completion = std::move(completion)] {
    self->setTempKeyDownResponder(nullptr);
    if (completion) completion();
  });
}

#pragma once
// The model side of a processing sheet: what the player hands the dialog
// (its owner, the preview player, the transport the sheet's transport bar
// drives), the values it reads back and the answer (1000 OK, 1001 Cancel,
// 1002 a third button). The editor GUI derives its dialogs from the sheet
// classes of this folder, shows them window-modal on the project window and
// installs the maker that builds them by nib name; without a maker no sheet
// opens. Main thread only.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/corefoundation/CfRef.h"

class XAudioFilePlayer;
class XAudioFilePlayerProcessorPrmsDLGOwner;
class XAudioIOProcessor;
class XAudioTransportUser;
class XEffectPreviewAudioFilePlayer;

inline constexpr int64_t kXSheetResponseOK = 1000;
inline constexpr int64_t kXSheetResponseCancel = 1001;
inline constexpr int64_t kXSheetResponseOther = 1002;

class XAudioFilePlayerProcessorPrmsDLG : public CfObject {
public:
  using Maker = std::function<Ref<XAudioFilePlayerProcessorPrmsDLG>(std::string_view nibName)>;
  using Completion = std::function<void()>;

  // The GUI installs its maker at start-up; an empty one removes it.
  static void setMaker(Maker maker);
  // Null without a maker or when it makes nothing for that nib.
  static Ref<XAudioFilePlayerProcessorPrmsDLG> makeDialog(std::string_view nibName);
  // The dialog in an owner's slot, made from its nib on first use with the
  // owner set; null (logged and reported) when the maker makes no dialog of
  // that class.
  template <class Dialog>
  static Ref<Dialog> dialogInSlot(Ref<Dialog>& slot, std::string_view nibName,
                                  XAudioFilePlayerProcessorPrmsDLGOwner* owner) {
    if (!slot) {
      Ref<XAudioFilePlayerProcessorPrmsDLG> made = makeDialog(nibName);
      auto* d = dynamic_cast<Dialog*>(made.get());
      if (!d) {
        reportNoSheet(nibName, owner);
        return {};
      }
      slot = Ref<Dialog>::retain(d);
      slot->setAudioFilePlayerProcessorPrmsDLGOwner(owner);
    }
    return slot;
  }

  // The owner must also be a CfObject; it is held weakly.
  void setAudioFilePlayerProcessorPrmsDLGOwner(XAudioFilePlayerProcessorPrmsDLGOwner* owner);
  // The sheets that take the player itself (insert silence, repeat): it is
  // their owner as well.
  void setAudioFilePlayer(XAudioFilePlayer* player);
  Ref<XAudioFilePlayer> audioFilePlayer() const;
  // A sheet with a transport strip also hands the preview to it.
  virtual void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player);
  Ref<XEffectPreviewAudioFilePlayer> effectPreviewAudioFilePlayer() const;
  // The preview's processor, null without a preview.
  Ref<XAudioIOProcessor> previewProcessor() const;
  // Held weakly.
  void setSlaveTransportUser(XAudioTransportUser* transport);
  Ref<XAudioTransportUser> slaveTransportUser() const;

  int64_t response() const noexcept { return response_; }
  void setResponse(int64_t response) noexcept { response_ = response; }

  // Shows the sheet; the completion runs once, when the sheet ends.
  void beginSheet(Completion completion);
  bool isSheetOpen() const noexcept { return static_cast<bool>(completion_); }
  // Hides the window and runs the completion.
  void endSheet();

  // The buttons: each stops the preview player, lets the dialog close and
  // asks the owner to end the sheet; OK saves the dialog's defaults first.
  void okButton();
  void cancelButton();
  void otherButton();

protected:
  XAudioFilePlayerProcessorPrmsDLG() = default;
  // Disposes of the preview, which takes it off the output buses.
  ~XAudioFilePlayerProcessorPrmsDLG() override;

  virtual void showSheet() = 0;
  virtual void hideSheet() {}
  // OK only, before willClose: the values to offer at the next opening.
  virtual void saveDefaults() {}
  // Every way out, before the response is set.
  virtual void willClose() {}

private:
  // Logs the missing sheet and tells the person through the owner that the
  // command is not available here.
  static void reportNoSheet(std::string_view nibName, XAudioFilePlayerProcessorPrmsDLGOwner* owner);
  void stopPreview();
  void answer(int64_t response);

  WeakRef<CfObject> ownerObject_;
  XAudioFilePlayerProcessorPrmsDLGOwner* owner_ = nullptr;
  // Held as an object so that the header needs no player class.
  Ref<CfObject> previewPlayer_;
  WeakRef<CfObject> slaveTransport_;
  int64_t response_ = kXSheetResponseCancel;
  Completion completion_;
};

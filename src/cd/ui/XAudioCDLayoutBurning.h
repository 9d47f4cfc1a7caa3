#pragma once
// Burning from the CD layout: the disc rendered to a temporary 44.1 kHz
// 16-bit stereo file in whole CD frames, or a DDP image folder read by the
// DDP reader (its tracks moved to positions in the image, as the layout's
// DDP import places them), handed to the disc burner with the disc record
// and the tracks.
// The temporary file is removed on every path; nothing is burned after a
// failed render or a folder the reader refuses.
//
// Main thread only.

#include <functional>

#include "core/XError.h"
#include "platform/corefoundation/CfRef.h"

class CfURL;
class QWidget;
class XAudioCDBurner;
class XAudioCDLayout;
class XDDP_DDPFileManager;

class XAudioCDLayoutBurning {
public:
  // The burner used (a plain one unless set); null restores it.
  static Ref<XAudioCDBurner> audioCDBurner();
  static void setAudioCDBurner(const Ref<XAudioCDBurner>& burner);
  // The DDP reader used (a plain one unless set); null restores it.
  static Ref<XDDP_DDPFileManager> ddpReader();
  static void setDDPReader(const Ref<XDDP_DDPFileManager>& reader);
  // How the DDP folder is chosen: the completion gets the folder or null.
  using FolderChooser = std::function<void(QWidget* window, std::function<void(const Ref<CfURL>&)> done)>;
  static void setFolderChooser(FolderChooser chooser);

  // NO, with the error, when the layout is empty, the render fails or the
  // burner reports a failure.
  static bool burnCDROM(XAudioCDLayout& layout, QWidget* window, Ref<XError>* error);
  // NO with a -128 error when the person cancels the set's check.
  static bool burnDDPImage(const CfURL* folder, QWidget* window, Ref<XError>* error);
  // The commands: errors shown in an alert.
  static void burnCDROMCommand(XAudioCDLayout& layout, QWidget* window);
  static void burnDDPImageCommand(QWidget* window);
};

#pragma once
// The window of a stand-alone document: for a live input its strip (gain,
// meters, input channels) and four send-effect slots, for an instrument the
// instrument slot and four send-effect slots, each slot panel over a
// backdrop; an audio-file document's window is empty. The GUIs follow the
// document's source while the document lives; closing the window
// disconnects them. Main thread only.

#include <QPointer>
#include <QWidget>
#include <array>
#include <string>

#include "project/XAudioDocument.h"

class XAudioEffectControlGUI;
class XAudioInputGUI;

class XAudioDocumentWindowController : public XAudioDocumentWindowInterface {
public:
  static constexpr double kGainTable[7] = {-96, -48, -24, -12, -6, 0, 6};
  // The source strip's width, as in the mixer.
  static constexpr int kStripWidth = 240;

  explicit XAudioDocumentWindowController(XAudioDocument& document);
  ~XAudioDocumentWindowController() override;

  // Installs the window factories of the three documents.
  static void install();

  void showWindow() override;
  void close() override;
  bool isActiveWindow() const override;

  QWidget* window() const { return window_; }
  XAudioInputGUI* audioInputGUI() const { return audioInputGUI_.get(); }
  XAudioEffectControlGUI* auPluginControlGUI() const { return auPluginControlGUI_.get(); }
  // Send-effect slot GUI n, 1 to 4.
  XAudioEffectControlGUI* audioEffectControlGUI(int n) const;
  QWidget* backSquareContainer(int n) const;

private:
  // The set-up once the window's views exist; false when it stopped early.
  bool windowControllerDidLoadNib(XAudioDocument& document);
  void buildSendSlots(QWidget* row);

  QPointer<QWidget> window_;
  Ref<XAudioInputGUI> audioInputGUI_;
  Ref<XAudioEffectControlGUI> auPluginControlGUI_;
  std::array<Ref<XAudioEffectControlGUI>, 4> audioEffectControlGUI_;
  std::array<QPointer<QWidget>, 4> backSquareContainer_;
};

#pragma once
// The strip of a source with a transport: the transport buttons, the pitch
// and playback-position sliders, the displays of the playback position, the
// cycle, the selection and the loop in the source's x-axis unit, and the
// editable position fields whose typed text it turns into frames. It follows
// the source through the source's messages and its time-poller broadcaster,
// and carries the transport, selection, loop, marker and region commands of
// buttons and menus with their undo steps and menu validation.
//
// Main thread only.

#include <QPointer>
#include <QString>
#include <optional>
#include <string_view>

#include "ui/controls/XTextControl.h"
#include "ui/editor/XAudioGeneratorGUI.h"

class QAction;
class QLabel;
class XAudioMarker;
class XAudioTransportUser;

class XAudioTransportUserGUI : public XAudioGeneratorGUI, public XTextControlDelegate {
public:
  // The controls of the interface; each may be absent. Held weakly.
  struct Outlets {
    QPointer<XToggleButton> preRollButton, playBackwardButton, playForwardButton, audioScrubButton, cycleButton,
        syncButton, loopOnOffButton, lockLoopStart, lockLoopEnd, lockLoopLength;
    QPointer<XButton> goPrevMarkerButton, fastBackwardButton, stopButton, fastForwardButton, goNextMarkerButton,
        addMarkerButton;
    QPointer<XSlider> pitchControl, playbackCursorControl;
    QPointer<QLabel> pitchControlLabel, currentMarkerPosition, currentMarkerFramePosition, currentMarkerTitle,
        startMarkerPosition, endMarkerPosition, startMarkerTitle, endMarkerTitle;
    QPointer<XTextControl> playbackMarkerPosition, playbackMarkerFramePosition, currentMarkerPositionCntrl,
        startMarkerPositionCntrl, endMarkerPositionCntrl, selectionStartPosition, selectionEndPosition, selectionLength,
        loopStartPosition, loopEndPosition, loopLength;
  };

  XAudioTransportUserGUI();

  Outlets& outlets() { return outlets_; }
  const Outlets& outlets() const { return outlets_; }

  void awakeFromNib() override;
  bool checkAudioGeneratorClass(const CfObject* object) const override;
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;
  bool shouldReceiveTimePollingMessages() const override;
  OSStatus listenToMessageFromController(const CfRef& controller, std::string_view message, const CfRef& prms) override;
  Ref<XAudioTransportUser> audioTransportUser() const;

  // -1 follows the source's unit; no refresh.
  int32_t xAxisUnit() const;
  void setXAxisUnit(int32_t unit) noexcept { xAxisUnit_ = unit; }
  bool mustNotifyTransportControls() const noexcept { return mustNotifyTransportControls_; }
  void setMustNotifyTransportControls(bool v) noexcept { mustNotifyTransportControls_ = v; }
  bool draggingMarker() const noexcept { return draggingMarker_; }
  int64_t markerPositionCntrlEditorSize() const;
  void setMarkerPositionCntrlEditorSize(int64_t size);

  // ---- Refresh ----
  virtual void updateButtonsState();
  void updateMarkers();
  virtual void updatePlaybackMarker();
  void updateLoopMarkers();
  void updateSelection();
  void updateCycle();
  void startMakingSelection();
  void makingSelection();
  void endMakingSelection();
  virtual void startDraggingMarker(const XAudioMarker* marker);
  virtual void draggingMarker(const XAudioMarker* marker);
  virtual void endDraggingMarker(const XAudioMarker* marker);

  // ---- Text-control delegate ----
  int64_t textControlType(XTextControl* control) override;
  void textControlDone(XTextControl* control, const QString& stringValue) override;
  // The frame count a typed text stands for in the control; negative values
  // give 0, values past the 64-bit range the largest frame, and non-finite
  // values count as text that does not parse.
  uint64_t framesFromText(const XTextControl* control, const QString& text) const;

  // ---- Commands; a menu item's action is its selector ("selectAll:") ----
  // Runs the command of the selector; false for a selector this GUI lacks.
  bool performAction(std::string_view selector, QObject* sender);
  bool validateMenuItem(QAction* item);
  bool validateAction(std::string_view selector, QAction* item);

  virtual void playForwardButton(QObject* sender);
  void playBackwardButton(QObject* sender);
  void stopButton(QObject* sender);
  void startFastForward(QObject* sender);
  void endFastForward(QObject* sender);
  void startFastBackward(QObject* sender);
  void endFastBackward(QObject* sender);
  void audioScrubButton(QObject* sender);
  void syncButton(QObject* sender);
  void preRollButton(QObject* sender);
  void cycleButton(QObject* sender);
  void pitchControl(QObject* sender);
  void playbackCursorControl(QObject* sender);
  void loopTurnOnOff(QObject* sender);
  void loopOnOffButton(QObject* sender);
  void loopLockLength(QObject* sender);
  void lockLoopStart(QObject* sender);
  void lockLoopEnd(QObject* sender);
  void lockLoopLengthButton(QObject* sender);
  void loopSelection(QObject* sender);
  void addMarkerButton(QObject* sender);

protected:
  ~XAudioTransportUserGUI() override;

private:
  // Source text of a position in the source's unit.
  QString sourceText(uint64_t frames) const;
  QString zeroTimeText() const;
  void undoStep(const char* name, bool flags);
  void markersAt(const char* undoName, bool guard, std::initializer_list<uint64_t> positions);
  void wireOutlets();

  Outlets outlets_;
  int32_t xAxisUnit_ = -1;
  bool mustNotifyTransportControls_ = false;
  bool draggingMarker_ = false;
};

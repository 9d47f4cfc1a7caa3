#pragma once
// The larger editor of the current CD track: a window-modal sheet whose
// container holds a track view and whose Done button ends it through the
// track editor that opened it. Made once and kept between openings.
// Main thread only.

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"

class XAudioCDTrackInfoGUI;

class XAudioCDTrackInfoEditor : public CfObject {
public:
  XAudioCDTrackInfoEditor();

  // The window, made on first use (and again after its owner took it away).
  QDialog* window();
  QWidget* cdTrackInfoViewContainer();
  QWidget* containerView() const { return containerView_; }
  XButton* doneButton() const { return doneButton_; }

  Ref<XAudioCDTrackInfoGUI> audioCDTrackInfoGUI() const;
  void setAudioCDTrackInfoGUI(const Ref<XAudioCDTrackInfoGUI>& gui);

  // Shows the window as a sheet of the owner window.
  void beginSheet(QWidget* owner);
  void endSheet();
  // The Done button.
  void closeCdTrackInfoEditor();

protected:
  ~XAudioCDTrackInfoEditor() override;

private:
  void windowDidLoad();

  QPointer<QDialog> window_;
  QPointer<QWidget> containerView_, cdTrackInfoViewContainer_;
  QPointer<XButton> doneButton_;
  // The editor that opened the sheet owns it: held weakly, no cycle.
  WeakRef<XAudioCDTrackInfoGUI> audioCDTrackInfoGUI_;
};

/*
 * Declares four pairs of classes: a strip, which holds the source, and the panel it may place in
 * its custom-view container. The strip owns its panel through a Ref that stays null until the view
 * loads with custom settings shown, so callers of customViewController() must expect null. A panel
 * owns its controls from construction on, while its widgets appear only when its view is built.
 * Sources travel one way, from the strip's setAudioGenerator to the base strip and then to the
 * panel's controls.
 */
#pragma once
// The mixer strips of the audio inputs, the virtual instruments, the input
// recorders and the CD layout, each with its per-type panel in the strip's
// custom-view container (made only when the strip shows custom settings):
// the input's channel menus; the instrument's slot control; the recorder's
// input menus and record and save buttons; the layout's sync button.
//
// Main thread only. Sources are held weakly.

#include <QPointer>

#include "mixer/gui/XAudioMixerStereoStripViewController.h"

// Names are enough here because the panels' constructors and destructors are defined in the source
// file, where these types are complete.
class XAudioCDLayoutGUI;
class XAudioEffectControl;
class XAudioEffectControlGUI;
class XAudioInputGUI;
class XAudioRecorderGUI;

// ---- Panels ----

class XAudioMixeInputStripCustomViewController : public XAudioMixerStripPanelViewController {
public:
  XAudioMixeInputStripCustomViewController();
  // The control is made in the constructor, so it is there before the view loads. The panel keeps
  // the ownership.
  XAudioInputGUI* audioInputGUI() const { return audioInputGUI_.get(); }
  // Null until the view is built, and null again once Qt has deleted the widget.
  QWidget* customViewBackSquareContainer() const { return container_; }

protected:
  // Protected, so outside code can neither delete a panel nor put one on the stack; it goes when
  // the last Ref lets go.
  ~XAudioMixeInputStripCustomViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioInputGUI> audioInputGUI_;
  QPointer<QWidget> container_;
};

// The one panel here that remembers its source itself, so that a control set before the view
// exists is not lost.
class XAudioMixeVirtualInstStripCustomViewController : public XAudioMixerStripPanelViewController {
public:
  XAudioMixeVirtualInstStripCustomViewController();
  XAudioEffectControlGUI* auPluginControlGUI() const { return auPluginControlGUI_.get(); }
  // Null when no control was set or when the one set has since been destroyed.
  Ref<XAudioEffectControl> audioEffectControl() const;
  // Stored weakly; reaches the slot control now, or when the view loads.
  void setAudioEffectControl(const Ref<XAudioEffectControl>& control);
  QWidget* customViewBackSquareContainer() const { return container_; }

protected:
  ~XAudioMixeVirtualInstStripCustomViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioEffectControlGUI> auPluginControlGUI_;
  // Weak, so a panel left open does not keep the instrument alive.
  WeakRef<XAudioEffectControl> audioEffectControl_;
  QPointer<QWidget> container_;
};

// Built on the base that links back to the strip, because its Close button has to reach it.
class XAudioMixeInputRecorderStripCustomViewController : public XAudioMixerStereoStripCustomViewController {
public:
  XAudioMixeInputRecorderStripCustomViewController();
  XAudioInputGUI* audioInputGUI() const { return audioInputGUI_.get(); }
  XAudioRecorderGUI* audioRecorderGUI() const { return audioRecorderGUI_.get(); }
  QWidget* customViewBackSquareContainer() const { return container_; }
  QWidget* customViewBackSquareContainer2() const { return container2_; }

protected:
  ~XAudioMixeInputRecorderStripCustomViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioInputGUI> audioInputGUI_;
  Ref<XAudioRecorderGUI> audioRecorderGUI_;
  QPointer<QWidget> container_, container2_;
};

// Has the link to its strip from the base, though it makes no close button of its own.
class XAudioMixeAudioCDStripCustomViewController : public XAudioMixerStereoStripCustomViewController {
public:
  XAudioMixeAudioCDStripCustomViewController();
  XAudioCDLayoutGUI* audioCDLayoutGUI() const { return audioCDLayoutGUI_.get(); }
  QWidget* customViewBackSquareContainer() const { return container_; }
  QWidget* customViewBackSquareContainer2() const { return container2_; }

protected:
  ~XAudioMixeAudioCDStripCustomViewController() override;
  void viewDidLoad() override;

private:
  Ref<XAudioCDLayoutGUI> audioCDLayoutGUI_;
  QPointer<QWidget> container_, container2_;
};

// ---- Strips ----

class XAudioMixeInputStripViewController : public XAudioMixerStereoStripViewController {
public:
  XAudioMixeInputStripCustomViewController* customViewController() const { return panel_.get(); }
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

protected:
  // Nothing is left to detach here: the panel's destructor and the base strip's destructor each
  // clear their own controls.
  ~XAudioMixeInputStripViewController() override = default;
  void viewDidLoad() override;

private:
  // As a member of the derived class it is released before the base destructor deletes the strip's
  // view.
  Ref<XAudioMixeInputStripCustomViewController> panel_;
};

// Its source is expected to be an XAudioEffectControl; other kinds reach only the base strip.
class XAudioMixeVirtualInstStripViewController : public XAudioMixerStereoStripViewController {
public:
  XAudioMixeVirtualInstStripCustomViewController* customViewController() const { return panel_.get(); }
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

protected:
  ~XAudioMixeVirtualInstStripViewController() override = default;
  void viewDidLoad() override;

private:
  Ref<XAudioMixeVirtualInstStripCustomViewController> panel_;
};

// Splits its source for the panel: the recorder's input for the menus, the recorder itself for the
// buttons.
class XAudioMixeInputRecorderStripViewController : public XAudioMixerStereoStripViewController {
public:
  XAudioMixeInputRecorderStripCustomViewController* customViewController() const { return panel_.get(); }
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

protected:
  ~XAudioMixeInputRecorderStripViewController() override = default;
  void viewDidLoad() override;

private:
  Ref<XAudioMixeInputRecorderStripCustomViewController> panel_;
};

class XAudioMixerAudioCDStripViewController : public XAudioMixerStereoStripViewController {
public:
  XAudioMixeAudioCDStripCustomViewController* customViewController() const { return panel_.get(); }
  void setAudioGenerator(const Ref<XAudioGenerator>& source) override;

protected:
  ~XAudioMixerAudioCDStripViewController() override = default;
  void viewDidLoad() override;

private:
  Ref<XAudioMixeAudioCDStripCustomViewController> panel_;
};

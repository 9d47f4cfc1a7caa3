/*
 * Maps effect IDs to functions that each create a ready editor for a given effect. install()
 * stores one instantiation of makeEditor() per ID, and nothing is built until the registry calls
 * it. An ID therefore has to be registered before an editor for it is requested.
 */
#include "ui/effects/XBREVEffectEditorViews.h"

#include "effects/XAudioEffect.h"
#include "effects/XAudioEffectWindowController.h"
#include "ui/effects/XBREVEffectChorusReverbGUIControllers.h"
#include "ui/effects/XBREVEffectDelayGUIControllers.h"
#include "ui/effects/XBREVEffectGUI.h"
#include "ui/effects/XBREVEffectGUIController.h"
#include "ui/effects/XBREVEffectGraphicEQGUIController.h"
#include "ui/effects/XBREVEffectMultiDelayGUIControllers.h"
#include "ui/effects/XBREVEffectParametricFilterGUIController.h"
#include "ui/effects/XBREVEffectSVFilterGUIController.h"
#include "ui/effects/XBREVEffectStereoIOSendReturnGUIController.h"
#include "ui/effects/XBREVEffectStereoizerGUIController.h"

namespace {

// Each call makes a new controller, so two effects with the same ID do not share an editor. The
// returned reference hands ownership to the caller.
template <class Controller>
CfRef makeEditor(XAudioEffect& effect) {
  auto controller = makeRef<Controller>();
  // Loading the view is what creates the panel, so this must come before audioEffectGUI(). The
  // result is not needed here.
  controller->view();
  // The effect arrives as a plain reference, so retain() makes a counted one for the panel.
  // Binding also fills the controls with the effect's current values.
  if (Ref<XBREVEffectGUI> panel = controller->audioEffectGUI())
    panel->setAudioGenerator(Ref<XAudioGenerator>::retain(&effect));
  return controller;
}

}  // namespace

void XBREVEffectEditorViews::install() {
  XAudioEffectViewRegistry::registerView(1, makeEditor<XBREVEffectParametricFilterBankGUIController>);
  XAudioEffectViewRegistry::registerView(2, makeEditor<XBREVEffectGraphicEQGUIController>);
  XAudioEffectViewRegistry::registerView(3, makeEditor<XBREVEffectSVFilterGUIController>);
  XAudioEffectViewRegistry::registerView(4, makeEditor<XBREVEffectGUIController>);
  XAudioEffectViewRegistry::registerView(5, makeEditor<XBREVEffectChorusGUIController>);
  XAudioEffectViewRegistry::registerView(6, makeEditor<XBREVEffectStereoizerGUIController>);
  XAudioEffectViewRegistry::registerView(7, makeEditor<XBREVEffectDelayGUIController>);
  XAudioEffectViewRegistry::registerView(8, makeEditor<XBREVEffectDualDelayGUIController>);
  XAudioEffectViewRegistry::registerView(9, makeEditor<XBREVEffectMultiDelayGUIController>);
  // IDs 10 and 11 use the same controller class, but each editor is still a separate instance.
  XAudioEffectViewRegistry::registerView(10, makeEditor<XBREVEffectReverbGUIController>);
  XAudioEffectViewRegistry::registerView(11, makeEditor<XBREVEffectReverbGUIController>);
  XAudioEffectViewRegistry::registerView(12, makeEditor<XBREVEffectStereoIOSendReturnGUIController>);
}

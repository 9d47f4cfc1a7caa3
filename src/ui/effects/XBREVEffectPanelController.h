#pragma once
// What every built-in effect's editor controller offers the slot and its
// window: the view, built on first use and owned by the controller while it
// sits in no window, and the panel to bind the effect to.
//
// Main thread only.

#include <QPointer>
#include <QWidget>

#include "ui/effects/XAudioEffectEditorWindow.h"

class XBREVEffectGUI;

class XBREVEffectPanelController : public XAudioEffectEditorView {
public:
  // Loads the view (the panel's set-up and viewDidLoad run first).
  QWidget* view();
  QWidget* widget() override { return view(); }
  bool isViewLoaded() const { return view_ != nullptr; }
  virtual Ref<XBREVEffectGUI> audioEffectGUI() const = 0;

protected:
  explicit XBREVEffectPanelController(const char* nibName) : nibName_(nibName) {}
  ~XBREVEffectPanelController() override;
  virtual void viewDidLoad() = 0;
  // A named container with the backdrop.
  QWidget* makeContainer(const char* name, bool backdrop);
  // The meters container's view, centred in `container`.
  static void addMeters(QWidget* metersView, QWidget* container);
  // The one-panel editors: containers 1 to 3 on their backdrops, the common
  // buttons in the first, the panel's own controls in the second and its
  // meters in the third; the panel is set up.
  void layOutPanel(XBREVEffectGUI& panel, QPointer<QWidget>& container1, QPointer<QWidget>& container2,
                   QPointer<QWidget>& container3);

private:
  const char* nibName_;
  QPointer<QWidget> view_;
};

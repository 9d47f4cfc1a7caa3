#pragma once
// The editor view of a plug-in slot (effect ID -1): the plug-in's own X11
// UI through suil, embedded in a native window under the xcb platform, else
// the generic form (XAUGenericView) on a very light grey container that
// keeps the form's size. The own UI's writes go through the host's setters;
// values reach it when the plug-in's event listener announces them; its
// idle interface runs on a timer and its size requests resize the view.
// Every failure on the way to the own UI ends in the generic form: no UI
// silently, a UI library that does not load with a log line, a UI type that
// cannot be embedded with the error reporter, a UI that gives no instance or
// no window with an alert first.
//
// Main thread only. The plug-in is held weakly.

#include <QPointer>
#include <memory>
#include <vector>

#include "ui/effects/XAUGenericView.h"
#include "ui/effects/XAudioEffectEditorWindow.h"

class LV2UIHost;
class QTimer;
class QWindow;

class XAUPlugin;

class XAUPluginGUI : public XAudioEffectEditorView {
public:
  XAUPluginGUI();

  // The view of ID -1 in the effect view registry.
  static void registerView();
  // Whether the own UI may be tried: only under the xcb platform.
  static bool canEmbedNativeUI();

  // Chooses and builds the view; null does nothing.
  void setAudioUnit(XAUPlugin* plugin);
  QWidget* widget() override { return AUView_; }
  QWidget* AUView() const { return AUView_; }
  // The generic form, or null when the own UI is shown.
  XAUGenericView* genericView() const { return generic_; }
  bool showsOwnUI() const { return static_cast<bool>(ui_); }
  // Keeps the container as large as the generic form.
  void handleEffectGUISizeChanged();

protected:
  ~XAUPluginGUI() override;

private:
  class SizeFollower;
  bool openOwnUI(XAUPlugin& plugin);
  void showGenericView(XAUPlugin& plugin);
  void sendValues(bool all);

  WeakRef<XAUPlugin> plugin_;
  QPointer<QWidget> AUView_;
  QPointer<XAUGenericView> generic_;
  QPointer<QWindow> nativeWindow_;
  std::unique_ptr<LV2UIHost> ui_;
  std::unique_ptr<QTimer> idleTimer_;
  std::unique_ptr<SizeFollower> follower_;
  std::vector<float> sent_;
  uint64_t observer_ = 0;
  bool handlingSizeChange_ = false;
};

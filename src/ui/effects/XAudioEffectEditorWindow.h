#pragma once
// The floating editor window of one effect slot: a header title, the
// effect's view and a bottom title. Its close button only hides it (the slot
// decides) and its keys go to the project's key commands through the slot.
// install() makes it the window of every slot and the window-modal file
// dialogs the preset panels.

#include <QWidget>

#include "effects/XAudioEffectWindowController.h"

class QLabel;
class QVBoxLayout;

// What an editor view registered by effect ID hands the window.
class XAudioEffectEditorView : public CfObject {
public:
  virtual QWidget* widget() = 0;
};

class XAudioEffectEditorWindow : public QWidget, public XAudioEffectWindowController {
public:
  explicit XAudioEffectEditorWindow(XAudioEffectControl& slot);
  ~XAudioEffectEditorWindow() override;

  static void install();

  void installPluginView(const CfRef& viewController, XAudioEffectControl& slot) override;
  void removePluginView() override;
  void setHeaderTitle(const std::string& title) override;
  void setBottomTitle(const std::string& title) override;
  void showWindow() override;
  void orderOut() override;
  bool isVisible() const override { return QWidget::isVisible(); }
  void close() override;

  QString headerTitle() const;
  QString bottomTitle() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  WeakRef<XAudioEffectControl> slot_;
  QLabel* header_ = nullptr;
  QLabel* bottom_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  CfRef view_;
  bool closing_ = false;
};

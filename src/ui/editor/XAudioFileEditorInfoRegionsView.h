#pragma once
// The "Regions" tab: the region outline and the commands button with the
// region commands (also the outline's context menu), done by a file-player
// GUI.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QTreeView>
#include <QWidget>

#include "ui/controls/XButton.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

class XAudioFilePlayer;

class XAudioFileEditorInfoRegionsView : public QObject {
public:
  XAudioFileEditorInfoRegionsView();
  ~XAudioFileEditorInfoRegionsView() override;

  QWidget* view() const { return view_; }
  const Ref<XAudioFilePlayerGUI>& audioFilePlayerGUI() const { return audioFilePlayerGUI_; }
  QTreeView* table() const { return table_; }
  QMenu* commandsMenu() const { return commandsMenu_; }
  XButton* commandsButton() const { return commandsButton_; }
  void commandsButtonAction();
  // Held weakly; handed to the GUI.
  void setAudioFilePlayer(const Ref<XAudioFilePlayer>& player);

private:
  void viewDidLoad();

  QPointer<QWidget> view_;
  QPointer<QTreeView> table_;
  QPointer<XButton> commandsButton_;
  QPointer<QMenu> commandsMenu_;
  Ref<XAudioFilePlayerGUI> audioFilePlayerGUI_;
  WeakRef<XAudioFilePlayer> audioFilePlayer_;
};

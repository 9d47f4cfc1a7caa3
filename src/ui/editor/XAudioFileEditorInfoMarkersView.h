#pragma once
// The "Markers" tab: the generic-marker table with its row menu, the
// commands button with the marker commands, and the loop controls, done by
// a file-player GUI (time polling on) and a transport-user GUI.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "ui/controls/XButton.h"
#include "ui/controls/XTableView.h"
#include "ui/editor/XAudioFilePlayerGUI.h"

class XAudioFileEditorInfoMarkersView : public QObject {
public:
  XAudioFileEditorInfoMarkersView();
  ~XAudioFileEditorInfoMarkersView() override;

  QWidget* view() const { return view_; }
  const Ref<XAudioFilePlayerGUI>& audioFilePlayerGUI() const { return audioFilePlayerGUI_; }
  const Ref<XAudioTransportUserGUI>& audioTransportUserGUI() const { return audioTransportUserGUI_; }
  XTableView* table() const { return table_; }
  QMenu* commandsMenu() const { return commandsMenu_; }
  QMenu* markerTableCommandsMenu() const { return markerTableCommandsMenu_; }
  XButton* commandsButton() const { return commandsButton_; }
  // Pops the commands menu up at the button.
  void commandsButtonAction();

private:
  void viewDidLoad();

  QPointer<QWidget> view_;
  QPointer<XTableView> table_;
  QPointer<XButton> commandsButton_;
  QPointer<QMenu> commandsMenu_, markerTableCommandsMenu_;
  Ref<XAudioFilePlayerGUI> audioFilePlayerGUI_;
  Ref<XAudioTransportUserGUI> audioTransportUserGUI_;
};

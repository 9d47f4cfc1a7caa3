#pragma once
// Relays a pane's zoom buttons and menu commands to the pane's controller and
// shows the current zoom step as a ratio text.

#include <QPointer>
#include <cstdint>

class QAction;
class QLabel;
class XButton;
class XZoomInOutControllerDelegate;

class XAudioFileEditorZoomController {
public:
  XAudioFileEditorZoomController() = default;

  XZoomInOutControllerDelegate* zoomControllerDelegate = nullptr;
  QPointer<XButton> hZoomInButton, hZoomOutButton, vZoomInButton, vZoomOutButton;
  QPointer<QLabel> zoomRatioText;

  // Wires the four buttons to their actions.
  void connectButtons();

  void hZoomInButtonAction();
  void hZoomOutButtonAction();
  void vZoomInButtonAction();
  void vZoomOutButtonAction();
  void doHFullZoomIn();
  void doHFullZoomOut();
  void doVFullZoomOut();
  void hvFullZoomOut();
  void hZoomOnSelection();
  void hZoomOnLoop();
  void doHZoomFromFrame(uint64_t from, uint64_t to);
  bool validateMenuItem(QAction* item);
  void updateZoomRatioText(int32_t numOfFramesPerPixelID);
};

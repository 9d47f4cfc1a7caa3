#pragma once
// What a pane's zoom buttons and menu commands ask of the pane's controller.

#include <cstdint>

class QAction;

class XZoomInOutControllerDelegate {
public:
  virtual ~XZoomInOutControllerDelegate() = default;
  virtual void doHZoomFromFrame(void* sender, uint64_t fromFrame, uint64_t toFrame) = 0;
  virtual void doHFullZoomOut(void* sender) = 0;
  virtual void doHFullZoomIn(void* sender) = 0;
  virtual void doHFullZoomIn(void* sender, uint64_t atFrame) = 0;
  virtual void doHZoomIn(void* sender) = 0;
  virtual void doHZoomOut(void* sender) = 0;
  virtual void doVZoomIn(void* sender) = 0;
  virtual void doVZoomOut(void* sender) = 0;
  virtual void doVFullZoomOut(void* sender) = 0;
  virtual void doHVFullZoomOut(void* sender) = 0;
  // Optional: false when not implemented.
  virtual bool doHZoomOnSelection(void*) { return false; }
  virtual bool doHZoomOnLoop(void*) { return false; }
  // Optional: -1 when not implemented, else 0 (disabled) or 1 (enabled).
  virtual int validateMenuItem(QAction*) { return -1; }
};

#pragma once
// What takes key presses from a window: a player, or a sheet the player
// hands its keys to while the sheet is open. Both answer YES when they
// consumed the key, so the window goes on with its own keys otherwise.

#include "core/XKeyEvent.h"
#include "platform/corefoundation/CfRef.h"

class XKeyDownResponder {
public:
  virtual bool keyDown(const CfRef& sender, const XKeyEvent& event) = 0;
  virtual bool keyUp(const CfRef& sender, const XKeyEvent& event) = 0;

protected:
  ~XKeyDownResponder() = default;
};

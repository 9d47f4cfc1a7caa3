/*
 * Stores the window maker under a mutex and calls a copy of it after unlocking, so a maker may
 * itself call setMaker without deadlock.
 */
#include "editing/XLoopWindowTool.h"

#include <mutex>

namespace {
std::mutex gMakerGuard;
XLoopWindowTool::Maker& maker() {
  static XLoopWindowTool::Maker m;
  return m;
}
}  // namespace

void XLoopWindowTool::setMaker(Maker m) {
  std::lock_guard<std::mutex> g(gMakerGuard);
  maker() = std::move(m);
}

Ref<XLoopWindowTool> XLoopWindowTool::makeTool(std::string_view windowNibName) {
  Maker m;
  {
    std::lock_guard<std::mutex> g(gMakerGuard);
    m = maker();
  }
  return m ? m(windowNibName) : Ref<XLoopWindowTool>();
}

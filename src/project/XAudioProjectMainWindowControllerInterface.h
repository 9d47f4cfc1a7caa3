#pragma once
// What the project document needs of its project window's controller. The
// project window's own issue registers a factory that makes the real
// controller; until then, and in the model's tests, a project simply has no
// window.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/corefoundation/CfObject.h"
#include "platform/corefoundation/CfRef.h"

class CfDictionary;
class XAudioProjectDocument;

class XAudioProjectMainWindowControllerInterface : public CfObject {
public:
  // The main view in the window (-1 none, 0 mixer, 1 editor, 2 CD layout,
  // 3 batch processor).
  virtual int32_t currentViewID() const = 0;
  // The project view's side of the restore dictionary; false when it has no
  // view controller (*hasViewController is then false) or the view refused.
  virtual bool prepareProjectRestore(CfDictionary* dictionary, bool* hasViewController) = 0;
  virtual bool projectRestore(const CfDictionary* dictionary, bool* hasViewController) = 0;
  virtual void setWindowFrameAutosaveName(const std::string& name) = 0;
  virtual void showWindow() = 0;
  // Gives the window the whole frame of the main screen; nothing without one.
  virtual void setWindowFrameToMainScreen() = 0;
  // Takes the items whose action is one of these out of the application's File menu.
  virtual void removeFileMenuItems(const std::vector<std::string>& actions) = 0;
  virtual void close() = 0;
  // The window's title follows the project's name and edited state.
  virtual void synchronizeWindowTitle() {}

  using Factory = std::function<Ref<XAudioProjectMainWindowControllerInterface>(XAudioProjectDocument& document)>;
  // The factory allocAudioProjectMainWindowController uses; empty: none.
  static void installFactory(Factory factory);
  static const Factory& installedFactory();
};

#pragma once
// What the project document needs of the windows of its two common
// recorders. The recorder windows' GUI installs a factory that makes them;
// without one (the model's tests) a project has no recorder windows.

#include <functional>

#include "platform/corefoundation/CfObject.h"
#include "platform/corefoundation/CfRef.h"

class XAudioFileRecorder;
class XAudioProjectDocument;

class XAudioRecorderWindowControllerInterface : public CfObject {
public:
  enum class Kind { output, inputOutput };

  // Hands the window its recorder (held weakly).
  virtual void setRecorder(const Ref<XAudioFileRecorder>& recorder) = 0;
  virtual void showWindow() = 0;
  virtual void orderOut() = 0;
  virtual bool isWindowVisible() const = 0;
  virtual void close() = 0;

  using Factory =
      std::function<Ref<XAudioRecorderWindowControllerInterface>(XAudioProjectDocument& document, Kind kind)>;
  static void installFactory(Factory factory);
  static const Factory& installedFactory();
};

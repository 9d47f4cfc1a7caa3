#pragma once
// The three recorder views: a recorder control view, a stereo meter strip
// and, for the output and input recorders, a routing view, bound together
// to one recorder. The output recorder's routing view chooses the device
// output channels it records; the input recorder's its input channels; the
// input-output recorder's view carries its own channel menus.
//
// Main thread only. The recorder is held weakly.

#include <QPointer>
#include <QWidget>
#include <vector>

#include "mixer/XAudioInputOutputRecorder.h"
#include "mixer/XAudioOutputRecorder.h"
#include "platform/corefoundation/CfRef.h"

class XAudioFileRecorder;
class XAudioInputGUI;
class XAudioInputOutputRecorder;
class XAudioInputOutputRecorderGUI;
class XAudioInputRecorder;
class XAudioOutputManagerGUI;
class XAudioOutputRecorder;
class XAudioRecorderGUI;
class XStereoVMetersGUI;

class XAudioRecorderViewController : public CfObject {
public:
  // Builds the view on first use; without a parent this controller owns it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }

  XAudioRecorderGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }
  XStereoVMetersGUI* stereoVMetersGUI() const { return stereoVMetersGUI_.get(); }
  QWidget* fullViewContainer() const { return containers_[0]; }
  QWidget* viewContainer2() const { return containers_[1]; }
  QWidget* viewContainer3() const { return containers_[2]; }
  QWidget* viewContainer4() const { return containers_[3]; }

protected:
  XAudioRecorderViewController(const char* nibName, Ref<XAudioRecorderGUI> gui, std::vector<double> meterTable);
  ~XAudioRecorderViewController() override;
  // The recorder view's and meter's binding; the subclass binds its routing view.
  void bindRecorder(const Ref<XAudioFileRecorder>& recorder);
  virtual void buildRoutingView(QWidget*) {}
  virtual void bindRoutingView() {}
  virtual Ref<XAudioFileRecorder> recorder() const = 0;

private:
  void viewDidLoad();

  const char* nibName_;
  Ref<XAudioRecorderGUI> audioGeneratorGUI_;
  Ref<XStereoVMetersGUI> stereoVMetersGUI_;
  std::vector<double> meterTable_;
  QPointer<QWidget> view_;
  QPointer<QWidget> containers_[4];
};

class XAudioOutRecorderViewController : public XAudioRecorderViewController {
public:
  XAudioOutRecorderViewController();
  Ref<XAudioOutputRecorder> audioOutputRecorder() const { return audioOutputRecorder_.lock(); }
  void setAudioOutputRecorder(const Ref<XAudioOutputRecorder>& recorder);
  XAudioOutputManagerGUI* audioOutputManagerGUI() const { return audioOutputManagerGUI_.get(); }

protected:
  ~XAudioOutRecorderViewController() override;
  void buildRoutingView(QWidget* container) override;
  void bindRoutingView() override;
  Ref<XAudioFileRecorder> recorder() const override;

private:
  WeakRef<XAudioOutputRecorder> audioOutputRecorder_;
  Ref<XAudioOutputManagerGUI> audioOutputManagerGUI_;
};

class XAudioInputOutputRecorderViewController : public XAudioRecorderViewController {
public:
  XAudioInputOutputRecorderViewController();
  Ref<XAudioInputOutputRecorder> audioInputOutputRecorder() const { return audioInputOutputRecorder_.lock(); }
  void setAudioInputOutputRecorder(const Ref<XAudioInputOutputRecorder>& recorder);
  XAudioInputOutputRecorderGUI* inputOutputRecorderGUI() const;

protected:
  ~XAudioInputOutputRecorderViewController() override = default;
  Ref<XAudioFileRecorder> recorder() const override;

private:
  WeakRef<XAudioInputOutputRecorder> audioInputOutputRecorder_;
};

class XAudioInputRecorderViewController : public XAudioRecorderViewController {
public:
  XAudioInputRecorderViewController();
  Ref<XAudioInputRecorder> audioInputRecorder() const { return audioInputRecorder_.lock(); }
  void setAudioInputRecorder(const Ref<XAudioInputRecorder>& recorder);
  XAudioInputGUI* audioInputGUI() const { return audioInputGUI_.get(); }

protected:
  ~XAudioInputRecorderViewController() override;
  void buildRoutingView(QWidget* container) override;
  void bindRoutingView() override;
  Ref<XAudioFileRecorder> recorder() const override;

private:
  WeakRef<XAudioInputRecorder> audioInputRecorder_;
  Ref<XAudioInputGUI> audioInputGUI_;
};

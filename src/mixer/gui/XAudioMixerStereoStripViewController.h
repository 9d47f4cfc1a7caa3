#pragma once
// The mixer's channel strip of one source: the name with a click-to-edit
// rename control, the source controls (power, effects, mute, mono, solo,
// buses, gain and pan), the stereo meters with per-channel gains, an
// optional per-type panel and below them the options outline ("Outputs",
// "Effects") or, with the outline switched off, the plain insert table. The
// strip keeps no audio state: every change goes straight to the source.
//
// Main thread only. The source and the delegate are held weakly.

#include <QLabel>
#include <QPointer>
#include <QTreeView>
#include <QVariantAnimation>
#include <QWidget>

#include "platform/corefoundation/CfRef.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XToggleButton.h"

class XAudioGenerator;
class XAudioGeneratorGUI;
class XAudioGeneratorStripView;
class XAudioMixerStereoStripViewController;
class XAudioMixerStripFxViewController;
class XAudioMixerStripOptionsController;
class XStereoVMetersGUI;

class XAudioMixerStereoStripViewControllerDelegate {
public:
  virtual void closeXAudioMixerStereoStripView(XAudioMixerStereoStripViewController* strip) = 0;

protected:
  ~XAudioMixerStereoStripViewControllerDelegate() = default;
};

// The outline: its cells never indent and span the whole strip.
class XStripViewControllerOutlineView : public QTreeView {
public:
  explicit XStripViewControllerOutlineView(QWidget* parent = nullptr);
};

class XAudioMixerStereoStripViewController : public CfObject, public XTextControlDelegate {
public:
  static constexpr const char kNibName[] = "XAudioMixerStereoStripViewControllerSingleSlider";
  static constexpr int kStripWidth = 180;
  static constexpr int kCollapseMs = 300, kExpandMs = 50;

  // The outline setting for every strip whose view loads afterwards.
  static void setMixerStripUseOutlineTableContainer(bool use);
  static bool mixerStripUseOutlineTableContainer();

  XAudioMixerStereoStripViewController();

  // Builds the view on first use; the controller owns it and deletes it.
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }

  bool showCustomSettings() const noexcept { return showCustomSettings_; }
  // Read when the view loads.
  void setShowCustomSettings(bool show) noexcept { showCustomSettings_ = show; }
  bool canRenameStripName() const noexcept { return canRenameStripName_; }
  void setCanRenameStripName(bool can);

  Ref<XAudioGenerator> audioGenerator() const;
  // Stores the source, then hands it to the source view, the meters, the
  // outline and the insert table, whichever exist.
  virtual void setAudioGenerator(const Ref<XAudioGenerator>& source);

  XAudioMixerStereoStripViewControllerDelegate* stripViewControllerDelegate() const { return delegate_; }
  void setStripViewControllerDelegate(XAudioMixerStereoStripViewControllerDelegate* d) { delegate_ = d; }

  // The outline's container, fitted to the open rows at once.
  void resizeOptionsTableContainer();
  double optionalViewsTableHeight() const;

  // Actions. Mute and mono set the source's flags without undo; the close
  // button asks the delegate.
  void muteButton(XButton* sender);
  void monoButton(XButton* sender);
  void closeButton(QObject* sender);

  // XTextControlDelegate, for the rename control only.
  int64_t textControlType(XTextControl* field) override;
  void textControlDone(XTextControl* field, const QString& stringValue) override;
  std::optional<QString> textControlStringValue(XTextControl* field) override;
  std::optional<bool> textControlUseTitle(XTextControl*) override { return false; }

  XAudioGeneratorGUI* audioGeneratorGUI() const { return audioGeneratorGUI_.get(); }
  XStereoVMetersGUI* stereoVMetersGUI() const { return stereoVMetersGUI_.get(); }
  XAudioMixerStripOptionsController* optionsController() const { return optionsController_.get(); }
  XAudioMixerStripFxViewController* fxViewsTableViewController() const { return fxViewsTableViewController_.get(); }
  // The insert table the strip shows: the plain one, else the outline's.
  XAudioMixerStripFxViewController* insertTableViewController() const;
  QLabel* stripLabel() const { return stripLabel_; }
  XTextControl* renameStripButton() const { return renameStripButton_; }
  XToggleButton* soloButton() const { return soloButton_; }
  XToggleButton* muteButton() const { return muteButton_; }
  XToggleButton* monoButton() const { return monoButton_; }
  XToggleButton* masterEffxButton() const { return masterEffxButton_; }
  XButton* closeButton() const { return closeButton_; }
  QWidget* customViewContainer() const { return customViewContainer_; }
  QTreeView* optionalViewsTable() const { return optionalViewsTable_; }
  QWidget* optionsTableContainer() const { return optionsTableContainer_; }
  QWidget* fxViewsTableContainer() const { return fxViewsTableContainer_; }
  QWidget* backSquareContainer() const { return backSquareContainer_; }
  QWidget* backSquareContainer2() const { return backSquareContainer2_; }
  // The height the container is heading for (equal to its height once the
  // resize animation has ended).
  int optionsTableContainerTargetHeight() const noexcept { return targetHeight_; }
  // Places a panel's view in the custom-view container.
  void installCustomView(QWidget* panel);

protected:
  ~XAudioMixerStereoStripViewController() override;
  virtual void viewDidLoad();
  // Reacts to an outline group opening (true) or closing.
  void optionalViewsTableDidExpand(const QModelIndex& index);
  void optionalViewsTableDidCollapse(const QModelIndex& index);

private:
  void animateOptionsTableContainer(int ms);

  WeakRef<XAudioGenerator> audioGenerator_;
  XAudioMixerStereoStripViewControllerDelegate* delegate_ = nullptr;
  Ref<XAudioGeneratorGUI> audioGeneratorGUI_;
  Ref<XStereoVMetersGUI> stereoVMetersGUI_;
  Ref<XAudioMixerStripOptionsController> optionsController_;
  Ref<XAudioMixerStripFxViewController> fxViewsTableViewController_;
  QPointer<QWidget> view_, customViewContainer_, optionsTableContainer_, fxViewsTableContainer_;
  QPointer<QWidget> backSquareContainer_, backSquareContainer2_;
  QPointer<QLabel> stripLabel_;
  QPointer<XTextControl> renameStripButton_;
  QPointer<XToggleButton> soloButton_, muteButton_, monoButton_, masterEffxButton_;
  QPointer<XButton> closeButton_;
  QPointer<QTreeView> optionalViewsTable_;
  QPointer<XAudioGeneratorStripView> sourceControls_;
  QPointer<QVariantAnimation> heightAnimation_;
  int targetHeight_ = 0;
  bool canRenameStripName_ = false;
  bool showCustomSettings_ = true;
};

// A strip's per-type panel: a view built on first use, owned by the panel.
class XAudioMixerStripPanelViewController : public CfObject {
public:
  QWidget* view(QWidget* parent = nullptr);
  bool isViewLoaded() const { return view_ != nullptr; }

protected:
  ~XAudioMixerStripPanelViewController() override;
  // Fills rawView().
  virtual void viewDidLoad() = 0;
  QWidget* rawView() const { return view_; }

private:
  QPointer<QWidget> view_;
};

// The base of the per-type panels that carry a close button of their own.
class XAudioMixerStereoStripCustomViewController : public XAudioMixerStripPanelViewController {
public:
  XButton* closeButton() const { return closeButton_; }
  XAudioMixerStereoStripViewController* mixerStereoStripViewController() const;
  void setMixerStereoStripViewController(XAudioMixerStereoStripViewController* strip);
  // Forwards to the strip's close button action.
  void closeButton(QObject* sender);

protected:
  ~XAudioMixerStereoStripCustomViewController() override = default;
  XButton* addCloseButton(QWidget* parent);

private:
  WeakRef<XAudioMixerStereoStripViewController> strip_;
  QPointer<XButton> closeButton_;
};

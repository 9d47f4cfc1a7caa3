#pragma once
// The audio-CD layout's main view in the project window: the common main
// view's frame (header, the layout's transport bar), the layout's button bar
// and the tree of panes under it: the mixer strip beside the main pane,
// which holds the waveform and information panes above the two tables. The
// header buttons hide and show the strip and the information pane; the
// project keeps the nested state of the tree.
//
// Main thread only. The layout is held weakly.

#include <QPointer>

#include "core/XAudioProjectClient.h"
#include "ui/editor/XAudioProjectCommonViewController.h"

class XAudioCDLayout;
class XAudioCDLayoutGUI;
class XAudioCDLayoutInfoViewController;
class XAudioCDLayoutTablesContainer;
class XAudioCDLayoutUpperViewController;
class XAudioCDLayoutWaveformsContainer;

class XAudioCDLayoutViewController : public XAudioProjectCommonViewController, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutViewController";
  static constexpr const char kTransportBarViewHiddenKey[] = "transportBarViewHidden";

  XAudioCDLayoutViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setDocsListController(const Ref<XOutlineViewListController>& list) override;
  Ref<XAudioCDLayout> audioCDLayout() const;
  void setAudioCDLayout(const Ref<XAudioCDLayout>& layout);
  void toggleInfoBtn(QObject* sender) override;
  void toggleStripBtn(QObject* sender) override;

  // Null before the view loads.
  XAudioCDLayoutUpperViewController* audioCDLayoutUpperViewController() const { return upper_.get(); }
  XAudioCDLayoutWaveformsContainer* waveformsContainer() const;
  XAudioCDLayoutTablesContainer* tablesContainer() const;
  XAudioCDLayoutInfoViewController* infoViewController() const;
  // The panes the header buttons hide and show.
  QWidget* infoView() const;
  QWidget* stripView() const;
  // The GUI of the layout's button bar (modes, disc, export and burn, the
  // time displays and the positions).
  XAudioCDLayoutGUI* audioCDLayoutBarGUI() const { return barGUI_.get(); }
  QWidget* audioCDLayoutBar() const { return bar_; }

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioCDLayoutViewController() override;

private:
  WeakRef<XAudioCDLayout> layout_;
  Ref<XAudioCDLayoutUpperViewController> upper_;
  Ref<XAudioCDLayoutGUI> barGUI_;
  QPointer<QWidget> bar_;
};

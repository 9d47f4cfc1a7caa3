#pragma once
// The audio-CD layout's main view in the project window: the common main
// view's frame (header, the layout's transport bar), the layout's tables and
// buttons, and two panes of its own, the CD information and the strip, that
// its header buttons show and hide. Its restore entry keeps whether they are
// hidden.
//
// Main thread only.

#include <QPointer>

#include "core/XAudioProjectClient.h"
#include "project/gui/XAudioProjectCommonViewController.h"

class XAudioCDLayoutWaveformsContainer;
class XAudioCDLayoutTablesView;

class XAudioCDLayoutViewController : public XAudioProjectCommonViewController, public XAudioProjectClient {
public:
  static constexpr const char kNibName[] = "XAudioCDLayoutViewController";
  static constexpr const char kTransportBarNibName[] = "XAudioCDLayoutTransportBarViewController";

  XAudioCDLayoutViewController();

  void viewDidLoad() override;
  Ref<XAudioTransportBarViewController> allocTransportBar() override;
  void setDocsListController(const Ref<XAudioDocsListController>& list) override;
  void toggleInfoBtn(QObject* sender) override;
  void toggleStripBtn(QObject* sender) override;

  QWidget* infoView() const { return infoView_; }
  QWidget* stripView() const { return stripView_; }
  XAudioCDLayoutWaveformsContainer* waveformsContainer() const { return waveforms_.get(); }
  // The tables and buttons of the layout area; null before the view loads.
  XAudioCDLayoutTablesView* tablesView() const { return tables_.get(); }

  bool prepareProjectRestore(CfDictionary& dict, Ref<XError>* error) override;
  bool projectRestore(const CfDictionary& dict, Ref<XError>* error) override;

protected:
  ~XAudioCDLayoutViewController() override;

private:
  QPointer<QWidget> infoView_, stripView_;
  Ref<XAudioCDLayoutWaveformsContainer> waveforms_;
  Ref<XAudioCDLayoutTablesView> tables_;
};

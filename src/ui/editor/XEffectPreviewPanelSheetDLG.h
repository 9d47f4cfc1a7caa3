#pragma once
// The effect-preview sheets that host one processing panel: the panel in the
// first container, bound to the preview's processor whichever of the window
// and the preview comes last, over the transport strip that plays the
// preview. The command that opens the sheet owns the processor: the sheet
// disposes of nothing.

#include <QColor>
#include <vector>

#include "core/XAppGlobals.h"
#include "engine/XAudioIOProcessor.h"
#include "ui/editor/XProcessingSheetDLG.h"
#include "ui/effects/XBREVEffectGUI.h"

template <class Model, class Panel>
class XEffectPreviewPanelSheetDLG : public XProcessingSheetDLG<Model> {
public:
  // The panel; null before the window is made.
  Panel* dspEffect() {
    this->window();
    return panel_.get();
  }

  void setEffectPreviewAudioFilePlayer(const Ref<XEffectPreviewAudioFilePlayer>& player) override {
    XProcessingSheetDLG<Model>::setEffectPreviewAudioFilePlayer(player);
    bindPanel();
  }

protected:
  ~XEffectPreviewPanelSheetDLG() override {
    if (panel_) panel_->setAudioGenerator({});
  }

  bool hasTransportStrip() const override { return true; }
  // How many containers the window stacks, and its background's grey
  // (below 0: the window's own).
  virtual int numOfContainers() const = 0;
  virtual float backgroundWhite() const { return 0.2f; }

  void windowDidLoad() override {
    if (backgroundWhite() >= 0.0f) XProcessingSheetWindow::paintBackground(this->window(), backgroundWhite());
    const float white = XAppGlobals::appWindowBackWhiteFactor();
    const std::vector<QWidget*> containers =
        this->window()->addContainers(numOfContainers(), QColor::fromRgbF(white, white, white, 1.0f));
    panel_ = makeRef<Panel>();
    panel_->buildInto(containers[0]);
    bindPanel();
  }

private:
  void bindPanel() {
    if (!panel_) return;
    if (Ref<XAudioIOProcessor> processor = this->previewProcessor()) panel_->setAudioGenerator(processor);
  }

  Ref<Panel> panel_;
};

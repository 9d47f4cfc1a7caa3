#pragma once
// Keeps an envelope strip's layout rectangle equal to its view, a player's
// waveform view that the strip's pads lie on, and gives the view its context
// menu. The fade strip's controller is the same with the other strip.

#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/corefoundation/CfRef.h"
#include "ui/waveform/XAudioFilePlayerWaveformView.h"

class QMenu;
class XAudioGenerator;
class XAudioGeneratorEnvelopeGUI;

class XAudioGeneratorWithAHDEnvViewController : public QObject {
public:
  // The view is not owned; the strip lays its pads on it.
  XAudioGeneratorWithAHDEnvViewController(XAudioFilePlayerWaveformView* view,
                                          const Ref<XAudioGeneratorEnvelopeGUI>& strip);
  ~XAudioGeneratorWithAHDEnvViewController() override;

  void viewDidLoad();
  XAudioGeneratorEnvelopeGUI* audioGeneratorWithAHDEnvGUI() const { return strip_.get(); }
  QMenu* audioFilePlayerViewMenu() const { return menu_.get(); }
  void setAudioFilePlayerViewMenu(std::unique_ptr<QMenu> menu);
  XAudioFilePlayerWaveformView* audioFilePlayerWaveformView() const { return view_; }
  Ref<XAudioGenerator> audioGenerator() const;
  void frameChanged();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QPointer<XAudioFilePlayerWaveformView> view_;
  Ref<XAudioGeneratorEnvelopeGUI> strip_;
  std::unique_ptr<QMenu> menu_;
};

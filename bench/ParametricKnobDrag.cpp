// One drag step on band 1's gain knob of the "Parametric EQ" editor (a
// mouse move while the knob is held: the knob's action sets the band's gain,
// the effect's announcement redraws the six band panels from the effect),
// timed in alternation with setting 18 plain QDial values and 18 QLabel
// texts (goal: at most 1.5 times their time).
// Usage: brev_bench_ParametricKnobDrag [pairs]

#include <QApplication>
#include <QDial>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "ui/controls/XImageCircularSlider.h"
#include "ui/editor/XStripArtwork.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XBREVEffectEditorViews.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 21;
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  XStripArtwork::install();
  XAudioEffectEditorWindow::install();
  XBREVEffectEditorViews::install();
  double ratio = 0;
  {
    auto slot = makeRef<XAudioEffectControl>();
    if (slot->loadInternalEfx(1, true) != 0) {
      std::printf("ParametricKnobDrag: the Parametric EQ did not open\n");
      return 1;
    }
    auto* window = dynamic_cast<QWidget*>(slot->audioEffectWindowController());
    QWidget* band = window ? window->findChild<QWidget*>(QStringLiteral("container1")) : nullptr;
    auto* knob = band ? band->findChild<XImageCircularSlider*>(QStringLiteral("gainControl")) : nullptr;
    if (!knob) {
      std::printf("ParametricKnobDrag: no gain knob in band 1\n");
      return 1;
    }
    QApplication::processEvents();
    const QPointF centre = QRectF(knob->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, knob->mapToGlobal(centre), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(knob, &press);
    // Up and down by a few pixels, so the gain never sticks at a limit.
    int step = 0;
    auto ours = [&] {
      const QPointF at = centre + QPointF(0, (step++ & 1) ? 0 : -4);
      QMouseEvent move(QEvent::MouseMove, at, knob->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(knob, &move);
    };
    // The peer: three dials and three texts a band, in a window not shown.
    QWidget peerWindow;
    auto* grid = new QGridLayout(&peerWindow);
    std::vector<QDial*> dials;
    std::vector<QLabel*> labels;
    for (int i = 0; i < 18; ++i) {
      dials.push_back(new QDial(&peerWindow));
      dials.back()->setRange(0, 128);
      labels.push_back(new QLabel(&peerWindow));
      grid->addWidget(dials.back(), i / 6, (i % 6) * 2);
      grid->addWidget(labels.back(), i / 6, (i % 6) * 2 + 1);
    }
    int peerStep = 0;
    auto peer = [&] {
      const int s = peerStep++;
      for (int i = 0; i < 18; ++i) {
        dials[size_t(i)]->setValue((s + i) % 129);
        labels[size_t(i)]->setText(QString::asprintf("%0.1f", double((s + i) % 37) - 18.0));
      }
    };
    printPairHeader("18 QDial values and 18 QLabel texts");
    const PairedTiming t = timePairs(ours, peer, pairs, 200);
    printPair("ParametricKnobDrag", t, 1.5);
    ratio = t.ratio;
    QMouseEvent release(QEvent::MouseButtonRelease, centre, knob->mapToGlobal(centre), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(knob, &release);
    slot->dispose();
  }
  XAudioEffectViewRegistry::unregisterAll();
  XAudioEffectWindowController::setFactory({});
  XFrameworkManager::setDefaultXFrameworkManager({});
  return ratio <= 1.5 ? 0 : 2;
}

/*
 * Gives the control tests their shared application and a polling timer that hands a modal widget
 * to a callback.
 */
#include "ControlsTestSupport.h"
#include "support/TestApplication.h"

#include <QTimer>
#include <memory>

namespace brevtest {

QApplication& app() { return brevtest::testApplication("brev_controls_tests"); }

void whenModal(std::function<void(QWidget*)> action) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  auto tries = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
    QWidget* w = QApplication::activeModalWidget();
    // Gives up at the 500th empty poll, after about 5 s, without calling the action.
    if (!w && ++*tries < 500) return;
    // Stopped before the action runs, since an event loop inside it could fire the timer again.
    timer->stop();
    timer->deleteLater();
    if (w) action(w);
  });
  timer->start();
}

}  // namespace brevtest

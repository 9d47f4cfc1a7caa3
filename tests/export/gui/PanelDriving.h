#pragma once
// Driving the export panels offscreen as a person would: the application,
// a hook run once a modal panel is up (bounded wait), and a pop-up item
// chosen with the keyboard so that the menu's action runs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <functional>

namespace brevtest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "brev_export_gui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = qApp ? static_cast<QApplication*>(qApp) : new QApplication(argc, argv);
  return *a;
}

// Runs `act` on the modal dialog once it is up; rejects it after 10 s
// whatever happens.
template <typename Dialog = QDialog>
void whenPanelShows(std::function<void(Dialog*)> act) {
  auto* poll = new QTimer(&app());
  auto* deadline = new QTimer(&app());
  QObject::connect(poll, &QTimer::timeout, [poll, deadline, act] {
    auto* panel = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
    if (!panel || !panel->isVisible()) return;
    poll->stop();
    deadline->stop();
    act(panel);
    poll->deleteLater();
    deadline->deleteLater();
  });
  QObject::connect(deadline, &QTimer::timeout, [poll, deadline] {
    poll->stop();
    if (auto* panel = qobject_cast<QDialog*>(QApplication::activeModalWidget())) panel->reject();
    ADD_FAILURE() << "the panel did not show in time";
    poll->deleteLater();
    deadline->deleteLater();
  });
  poll->start(20);
  deadline->setSingleShot(true);
  deadline->start(10000);
}

// The arrow keys skip separators and disabled items; false when the item
// cannot be reached.
inline bool choose(QComboBox* box, int index) {
  if (!box || index < 0) return false;
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Home);
  for (int guard = 0; box->currentIndex() != index && guard < box->count(); ++guard) QTest::keyClick(box, Qt::Key_Down);
  return box->currentIndex() == index;
}

// A click on the box or radio button itself (its label may not fill the
// widget).
inline void tick(QAbstractButton* button) {
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

}  // namespace brevtest

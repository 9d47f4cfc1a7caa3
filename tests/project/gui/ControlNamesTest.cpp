// Every control a person can operate has a name a screen reader can say: in
// the project window's four main views (the mixer's strips, the editor's
// transport and strips, the CD layout, the batch page) and in every window
// its menus open.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "../ProjectTestSupport.h"
#include "app/BREVAppDelegate.h"
#include "app/BrevaneAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "app/XAppMainMenu.h"
#include "project/gui/XAudioProjectViewController.h"
#include "project/gui/XDocumentController.h"
#include "support/MenuCommandWalk.h"
#include "support/ProjectWindowWithTakes.h"
#include "ui/controls/XScrollAreaAccessible.h"

namespace {

bool operable(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::SpinBox:
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown: return true;
    default: return false;
  }
}

// What a screen reader says a control is: its name, or the label it is
// labelled by (on this platform a combo box's name is its current text).
QString spokenName(QAccessibleInterface* iface) {
  QString name = iface->text(QAccessible::Name).trimmed();
  if (name.isEmpty())
    for (const auto& [label, relation] : iface->relations(QAccessible::Label))
      if (label) name = label->text(QAccessible::Name).trimmed();
  return name;
}

// The shown, operable nodes under `iface` a screen reader cannot name, each
// with its class and object name (scroll bars are told by role and value).
void collectUnnamed(QAccessibleInterface* iface, QStringList& unnamed, int& operableCount, int depth = 0) {
  if (!iface || depth > 80) return;
  const QAccessible::State state = iface->state();
  if (state.invisible || state.offscreen) return;
  if (operable(iface->role())) {
    ++operableCount;
    if (spokenName(iface).isEmpty()) {
      QObject* o = iface->object();
      QString within;
      for (QObject* p = o ? o->parent() : nullptr; p && within.count(QLatin1Char('<')) < 3; p = p->parent())
        if (!p->objectName().isEmpty()) within += QStringLiteral(" < ") + p->objectName();
      unnamed << QStringLiteral("%1 '%2' (role %3)%4")
                     .arg(o ? QString::fromLatin1(o->metaObject()->className()) : QStringLiteral("-"))
                     .arg(o ? o->objectName() : QString())
                     .arg(int(iface->role()))
                     .arg(within);
    }
  }
  // A table's cells are named by their model.
  if (iface->tableInterface()) return;
  for (int i = 0; i < iface->childCount(); ++i) collectUnnamed(iface->child(i), unnamed, operableCount, depth + 1);
}

QString unnamedIn(QWidget* window, const QString& where, int& operableCount) {
  QStringList unnamed;
  int count = 0;
  collectUnnamed(QAccessible::queryAccessibleInterface(window), unnamed, count);
  operableCount += count;
  if (unnamed.isEmpty()) return {};
  return QStringLiteral("%1: %2 of %3 operable controls unnamed:\n    %4")
      .arg(where)
      .arg(unnamed.size())
      .arg(count)
      .arg(unnamed.join(QStringLiteral("\n    ")));
}

class ControlNamesTest : public ::testing::Test, protected brevtest::ProjectWindowWithTakes {
protected:
  void SetUp() override {
    for (QWidget* w : qApp ? QApplication::allWidgets() : QWidgetList())
      if (auto* menu = qobject_cast<QMenu*>(w)) earlier << menu;
    static int argc = 1;
    static char name[] = "brev_project_control_names_tests", *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    BREVAppDelegate::initializeClass();
    XScrollAreaAccessible::install();
    ASSERT_NO_FATAL_FAILURE(open(dir, 5));
  }
  void TearDown() override { close(); }

  void activate() {
    QApplication::setActiveWindow(wc->window());
    wc->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wc->window(), 2000));
  }

  void show(int view) {
    project->switchProjectMainView(view);
    QApplication::processEvents();
    for (int i = 0; i < 300 && wc->audioProjectViewController()->isSideAnimationRunning(); ++i) QTest::qWait(10);
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  QList<QPointer<QMenu>> earlier;
};

}  // namespace

TEST_F(ControlNamesTest, EveryOperableControlOfEachMainViewHasAName) {
  const char* views[] = {"Mixer", "Editor", "Audio CD", "Batch Processor"};
  QStringList faults;
  int operableCount = 0;
  for (int view : {0, 1, 2, 3}) {
    show(view);
    if (QString f = unnamedIn(wc->window(), QString::fromLatin1(views[view]), operableCount); !f.isEmpty()) faults << f;
  }
  EXPECT_GT(operableCount, 400);
  EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

TEST_F(ControlNamesTest, EveryOperableControlOfTheWindowsTheMenusOpenHasAName) {
  XDocumentController documents;
  XAppDocumentController::install(&documents);
  documents.addDocument(project);
  BrevaneAppDelegate delegate;
  XAppMainMenu::build(wc->window(), delegate, {});
  show(1);
  QStringList faults;
  int operableCount = 0;
  const int windows = brevtest::visitMenuWindows(
      brevtest::windowItems(earlier), [&] { activate(); },
      [&](QWidget* window, const QString& where) {
        if (QString f = unnamedIn(window, where, operableCount); !f.isEmpty()) faults << f;
      },
      [](QAction*) {});
  EXPECT_GT(windows, 40);
  EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

#pragma once
// What the CD-layout GUI tests share: the application, a layout of three
// sox-made one-second files with a CD track each (Advanced mode), the real
// tables panel attached to it, and helpers that click and type as a person.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <string>
#include <vector>

#include "../layout/LayoutTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutTableModel.h"
#include "cd/ui/XAudioCDLayoutTablesView.h"
#include "core/XFrameworkManager.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/UndoManager.h"
#include "support/TempDir.h"
#include "ui/controls/XTableView.h"

namespace cduitest {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "brev_cdui_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = new QApplication(argc, argv);
  return *a;
}

// A layout that records the commands passed to it and answers the menu
// validation from a list of refused selectors.
class RecordingLayout : public XAudioCDLayout {
public:
  RecordingLayout() : XAudioCDLayout(2, 0) {}
  void performAction(std::string_view action, const CfRef& argument) override {
    performed.emplace_back(action);
    XAudioCDLayout::performAction(action, argument);
  }
  bool validateAction(std::string_view action) const override {
    for (const auto& r : refused)
      if (r == action) return false;
    return XAudioCDLayout::validateAction(action);
  }
  std::vector<std::string> performed;
  std::vector<std::string> refused;
};

class CDLayoutGUIFixture : public ::testing::Test {
protected:
  static constexpr uint64_t kSecond = 44100;
  void SetUp() override {
    app();
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    manager->setAudioCDPauseLength(2000);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    for (const char* name : {"one", "two", "three"}) {
      files.push_back(dir.file(std::string(name) + ".wav"));
      ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + files.back() + "' synth 1 sine 440"));
    }
    layout = makeRef<RecordingLayout>();
    for (size_t i = 0; i < files.size(); ++i) {
      ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(files[i]).get(), i == 0 ? 0 : 500, nullptr, {},
                                                   true, nullptr, nullptr));
    }
    layout->undoManager()->endEventGroup();
    window = std::make_unique<QWidget>();
    window->resize(1100, 560);
    panel = makeRef<XAudioCDLayoutTablesView>(window.get());
    gui = panel->gui();
    panel->setAudioCDLayout(layout);
    window->show();
    QApplication::processEvents();
  }
  void TearDown() override {
    panel->setAudioCDLayout({});
    gui = {};
    panel = {};
    window.reset();
    layout->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  XTableView* regions() { return gui->cdOutlets().audioRegionsListTableView; }
  XTableView* tracks() { return gui->cdOutlets().audioCDTracksListTableView; }
  // The text a person reads in a cell of a table, by column identifier.
  QString cell(XTableView* t, int row, const char* column) {
    QAbstractItemModel* m = t->model();
    for (int c = 0; c < m->columnCount(); ++c)
      if (m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString() == QString::fromLatin1(column)) {
        const QModelIndex index = m->index(row, c);
        if (QWidget* w = t->indexWidget(index))
          if (auto* l = w->findChild<QLabel*>()) return l->text();
        return m->data(index, Qt::DisplayRole).toString();
      }
    ADD_FAILURE() << "no column " << column;
    return {};
  }
  // The cell widget of a row by its name (speaker, fade modes, pause cell).
  template <class W>
  W* cellWidget(XTableView* t, int row, const char* objectName) {
    // Cells replaced by a reload go at the next deferred delete.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto* m = dynamic_cast<XAudioCDLayoutTableModel*>(t->model());
    if (!m) return nullptr;
    const std::string name = objectName;
    const std::string column = name == "lockButton" || name == "pregapModeButton" ? "pause" : name;
    QWidget* w = t->indexWidget(m->index(row, m->columnOf(column)));
    if (!w) return nullptr;
    if (w->objectName() == QString::fromLatin1(objectName)) return dynamic_cast<W*>(w);
    return w->findChild<W*>(QString::fromLatin1(objectName));
  }
  void clickRow(XTableView* t, int row, bool twice = false) {
    const QRect r = t->visualRect(t->model()->index(row, 2));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
    if (twice) QTest::mouseDClick(t->viewport(), Qt::LeftButton, {}, r.center());
    QApplication::processEvents();
  }
  int selected(XTableView* t) {
    const QModelIndexList rows = t->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.last().row();
  }

  brevtest::TempDir dir;
  std::vector<std::string> files;
  Ref<XFrameworkManager> manager;
  Ref<RecordingLayout> layout;
  std::unique_ptr<QWidget> window;
  Ref<XAudioCDLayoutTablesView> panel;
  Ref<XAudioCDLayoutGUI> gui;
  layouttest::ScriptedAlerts alerts;
};

}  // namespace cduitest

// One rebuild of an eight-row insert table (rows bound to a chain of eight
// built-in effects, shown offscreen) on the chain's announcement, timed in
// alternation with rebuilding eight rows of as many plain child widgets in
// a QListWidget (goal: at most 2 times its time). Both are laid out and
// their events processed before the clock stops.
// Usage: brev_bench_InsertTableRebuild [pairs]

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "PairedTiming.h"
#include "core/XFrameworkManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioSendsManager.h"
#include "ui/effects/XAudioInsertFxViewsTableViewController.h"

namespace {

double elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

// A row of plain widgets, as many as an insert row holds.
QWidget* plainRow(int i) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  auto* back = new QWidget(row);
  auto* inner = new QHBoxLayout(back);
  inner->addWidget(new QLabel(QString("Fx-%1").arg(i + 1), back));
  inner->addWidget(new QPushButton(QStringLiteral("On"), back));
  auto* choose = new QPushButton(QStringLiteral("Chorus"), back);
  auto* menu = new QMenu(choose);
  for (int k = 0; k < 14; ++k) menu->addAction(QString("Effect %1").arg(k));
  choose->setMenu(menu);
  inner->addWidget(choose, 1);
  inner->addWidget(new QPushButton(QStringLiteral("E"), back));
  auto* trailing = new QWidget(back);
  auto* t = new QHBoxLayout(trailing);
  t->addWidget(new QPushButton(QStringLiteral("-"), trailing));
  t->addWidget(new QLabel(QStringLiteral("|"), trailing));
  inner->addWidget(trailing);
  layout->addWidget(back);
  new QWidget(back);
  new QLabel(back);
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const int pairs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 31;
  int qargc = 1;
  QApplication app(qargc, argv);
  Ref<XFrameworkManager> manager = makeRef<XFrameworkManager>();
  XFrameworkManager::setDefaultXFrameworkManager(manager);
  Ref<XAudioSendsManager> chain = makeRef<XAudioSendsManager>(2, 8);
  chain->setSampleRate(44100);
  const int32_t ids[8] = {1, 4, 5, 7, 8, 9, 10, 11};
  for (uint32_t i = 0; i < 8; ++i) chain->slot(i)->loadInternalEfx(ids[i], false);
  Ref<XAudioInsertFxViewsTableViewController> table = makeRef<XAudioInsertFxViewsTableViewController>();
  table->view()->resize(520, 470);
  table->setAudioSendManager(chain);
  table->view()->show();
  QListWidget list;
  list.resize(520, 470);
  list.show();
  QApplication::processEvents();

  const PairedTiming t = timeSelfTimedPairs(
      [&] {
        const auto start = std::chrono::steady_clock::now();
        chain->broadcastMessageToReceivers(kXAudioSendsRebuildEffectControls, CfRef(chain));
        QApplication::processEvents();
        const double ns = elapsedNs(start);
        // The rows dropped go with the next turn of the loop, outside the clock.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ns;
      },
      [&] {
        const auto start = std::chrono::steady_clock::now();
        list.clear();
        for (int i = 0; i < 8; ++i) {
          auto* item = new QListWidgetItem(&list);
          QWidget* row = plainRow(i);
          item->setSizeHint(QSize(500, 50));
          list.setItemWidget(item, row);
        }
        QApplication::processEvents();
        const double ns = elapsedNs(start);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ns;
      },
      pairs, 3);
  std::printf(
      "InsertTableRebuild: 8 rows; insert table %.3f ms, QListWidget of plain rows %.3f ms, ratio %.2f "
      "(goal <= 2)\n",
      t.oursNs / 1e6, t.peerNs / 1e6, t.ratio);
  table = {};
  QApplication::processEvents();
  chain->dispose();
  XFrameworkManager::setDefaultXFrameworkManager({});
  return t.ratio <= 2.0 ? 0 : 2;
}

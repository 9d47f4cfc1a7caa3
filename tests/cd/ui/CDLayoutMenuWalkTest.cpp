// Every enabled item of the layout's menus, picked as a person picks it,
// reaches a command that acts: each leaves a trace the person would see (a
// change of the layout or of its playback position, an alert, a panel, a
// sheet or a dialog, a burn).
#include <QDialog>
#include <QMenu>
#include <QTimer>

#include <map>
#include <set>

#include "CDLayoutGUITestSupport.h"
#include "cd/ddp/XAudioCDBurner.h"
#include "cd/layout/XAudioCDLayoutPanels.h"
#include "cd/ui/XAudioCDImportCustomSheet.h"
#include "cd/ui/XAudioCDLayoutBurning.h"
#include "cd/ui/XAudioCDLayoutSetAllCDTracksPauseDLG.h"
#include "cd/ui/XAudioCDLayoutTrackSheetDLG.h"
#include "cd/ui/XAudioCDReplaceByURLDialogs.h"
#include "project/XAudioDocsListController.h"

using namespace cduitest;

namespace {

// Panels that record what they were asked and are cancelled.
struct AskedPanels : XAudioCDLayoutPanels {
  std::vector<std::string> asked;
  bool runExportPanel(std::string_view name, bool, ExportChoice*) override {
    return note("export " + std::string(name));
  }
  bool runDDPExportPanel(DDPChoice*) override { return note("ddp"); }
  bool chooseFolder(std::string_view message, Ref<CfURL>*) override { return note(std::string(message)); }
  bool chooseFile(std::string_view message, Ref<CfURL>*) override { return note(std::string(message)); }
  bool note(std::string what) {
    asked.push_back(std::move(what));
    return false;
  }
};

struct CountingBurner : XAudioCDBurner {
  int calls = 0;
  bool burn(const CfURL*, const XAudioCDTextRecord*, const std::vector<Ref<XAudioCDTrack>>*, QWidget*,
            Ref<XError>*) override {
    ++calls;
    return true;
  }
};

// Closes every dialog that comes up, modal or not, and keeps its name.
struct DialogCloser {
  std::vector<std::string> closed;
  QTimer timer;
  DialogCloser() {
    QObject::connect(&timer, &QTimer::timeout, [this] { sweep(); });
    timer.start(20);
  }
  void sweep() {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) {
        closed.push_back(d->objectName().toStdString());
        d->reject();
      }
  }
};

}  // namespace

class CDLayoutMenuWalk : public CDLayoutGUIFixture {};

TEST_F(CDLayoutMenuWalk, EveryEnabledItemOfEveryMenuActs) {
  XAudioCDLayoutSetAllCDTracksPauseDLG::install();
  XAudioCDLayoutTrackSheetDLG::install();
  XAudioCDImportCustomSheet::registerSheet();
  XAudioCDReplaceByURLDialogs::install();
  AskedPanels panels;
  XAudioCDLayoutPanels* previous = XAudioCDLayoutPanels::Install(&panels);
  auto burner = makeRef<CountingBurner>();
  XAudioCDLayoutBurning::setAudioCDBurner(burner);
  int chosen = 0;
  XAudioCDLayoutBurning::setFolderChooser([&](QWidget*, std::function<void(const Ref<CfURL>&)> done) {
    ++chosen;
    done({});
  });
  DialogCloser dialogs;
  auto list = makeRef<XAudioDocsListController>();

  auto& o = gui->cdOutlets();
  std::map<std::string, QMenu*> menus = {{"Regions", o.commandsMenu},
                                         {"CD-Tracks", o.cdTrackCommandsMenu},
                                         {"Export", o.audioCDExportMenu},
                                         {"Burn", o.audioCDBurnMenu}};
  std::set<std::string> silent;
  int walked = 0;
  for (const auto& [menuName, menu] : menus) {
    ASSERT_TRUE(menu) << menuName;
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      // A fresh layout for each item: three regions, playback inside the second.
      auto fresh = makeRef<RecordingLayout>();
      for (size_t i = 0; i < files.size(); ++i)
        ASSERT_TRUE(fresh->appendAudioCDRegionByURL(CfURL::fromFilePath(files[i]).get(), i == 0 ? 0 : 500, nullptr, {},
                                                    true, nullptr, nullptr));
      fresh->undoManager()->endEventGroup();
      fresh->setDocsListController(list);
      panel->setAudioCDLayout(fresh);
      const Ref<XAudioCDAudioRegion> second = fresh->audioCDRegionsList()[1];
      fresh->doGoTo(second->offset() + second->length() / 2);
      auto receiver = makeRef<layouttest::RecordingReceiver>();
      fresh->addReceiver(receiver);
      emit menu->aboutToShow();
      const std::string name = menuName + " > " + item->text().toStdString();
      if (item->isEnabled()) {
        const size_t before = alerts.shown.size() + panels.asked.size() + dialogs.closed.size();
        const int burnsBefore = burner->calls + chosen;
        const uint64_t at = fresh->currentPosition();
        alerts.answers = {1001, 1001, 1001};
        item->trigger();
        // An item acts at once or through a queued call: wait for a sign of it.
        auto acted = [&] {
          dialogs.sweep();
          return !receiver->messages.empty() || fresh->currentPosition() != at ||
                 alerts.shown.size() + panels.asked.size() + dialogs.closed.size() != before ||
                 burner->calls + chosen != burnsBefore;
        };
        for (int i = 0; i < 100 && !acted(); ++i) QTest::qWait(20);
        if (!acted()) silent.insert(name);
        ++walked;
      }
      fresh->removeReceiver(receiver.get());
      panel->setAudioCDLayout(layout);
      fresh->dispose();
    }
  }
  EXPECT_GE(walked, 30) << "the menus' items were walked";
  EXPECT_TRUE(silent.empty()) << "items that did nothing: " << [&] {
    std::string s;
    for (const auto& n : silent) s += "\n  " + n;
    return s;
  }();

  // The DDP import, picked from the Regions menu, asks for the image's folder.
  panels.asked.clear();
  for (QAction* a : o.commandsMenu->actions())
    if (a->text() == "Import DDP Image...") a->trigger();
  EXPECT_EQ(panels.asked, std::vector<std::string>{"Choose DDP Source Folder"});

  XAudioCDLayoutBurning::setFolderChooser({});
  XAudioCDLayoutBurning::setAudioCDBurner({});
  XAudioCDLayoutPanels::Install(previous);
}

// The CD layout view's tree offscreen, on a project's layout of three
// sox-made files: the panes in order with their limits, the header buttons,
// the show and toggle requests, the saved view state (read by Python's
// plistlib, restored in a second process) and the information tabs with
// their region views and plug-in windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../layout/LayoutTestSupport.h"
#include "CDUITestSupport.h"
#include "cd/layout/XAudioCDAudioRegion.h"
#include "cd/layout/XAudioCDLayout.h"
#include "cd/ui/XAudioCDLayoutAudioCDInfoView.h"
#include "cd/ui/XAudioCDLayoutGUI.h"
#include "cd/ui/XAudioCDLayoutInfoViewController.h"
#include "cd/ui/XAudioCDLayoutMainSubViewController.h"
#include "cd/ui/XAudioCDLayoutMainViewController.h"
#include "cd/ui/XAudioCDLayoutRegionInfoView.h"
#include "cd/ui/XAudioCDLayoutTablesContainer.h"
#include "cd/ui/XAudioCDLayoutTransportBar.h"
#include "cd/ui/XAudioCDRegionInfoGUI.h"
#include "cd/ui/XAudioCDLayoutUpperViewController.h"
#include "cd/ui/XAudioCDLayoutViewController.h"
#include "cd/ui/XAudioCDLayoutWaveformsContainer.h"
#include "cd/ui/XAudioCDTrackInfoView.h"
#include "core/XFrameworkManager.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XAudioEffectControl.h"
#include "effects/XAudioEffectWindowController.h"
#include "effects/XAudioSendsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "mixer/gui/XAudioMixerSourceStripViewControllers.h"
#include "platform/corefoundation/CfBoolean.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/corefoundation/CfURL.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/SystemLog.h"
#include "players/XAudioFileRegionWAHDEnvPlayer.h"
#include "project/XAudioDocsListAudioCDLayoutItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "project/gui/XAudioDocsListControllerGUI.h"
#include "support/TempDir.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTabControl.h"
#include "ui/controls/model/XOutlineViewListItem.h"
#include "ui/editor/XAudioTransportBarViewController.h"
#include "ui/editor/XAudioTransportUserGUI.h"
#include "ui/effects/XAudioEffectEditorWindow.h"
#include "ui/effects/XStereoVMetersGUI.h"

namespace {

// A press on a split view's handle, moves of the pointer and a release, as
// the handle sees them.
void dragSplitHandle(XSplitView* split, int handle, int delta) {
  // Events go straight to the handle, so neither the window system nor the widget under the real
  // pointer plays a part. Points are in the handle's own coordinates, starting from its centre.
  QSplitterHandle* h = split->handle(handle);
  const QPoint from = h->rect().center();
  const QPoint to = split->orientation() == Qt::Horizontal ? from + QPoint(delta, 0) : from + QPoint(0, delta);
  // The local point is mapped to the screen at the moment of sending. As the handle follows the
  // drag, the same local offset lands farther out, so delta is a push in a direction rather than
  // an exact distance. Callers therefore check limits and not the resulting position.
  auto send = [h](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent e(type, at, h->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(h, &e);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton);
  // With a delta of 300 the moves lie 75, 150, 225 and 300 from the start. The last one is already
  // at the end point, and the release adds no new offset.
  for (int step = 1; step <= 4; ++step) send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, to, Qt::NoButton);
  // Layout work queued by the drag runs here, so a caller can measure the panes right after the
  // call.
  QApplication::processEvents();
}

// The pane's length along the split; 0 while folded away.
int thickness(XSplitView* split, int pane) {
  // Asking for hidden first makes a folded pane count as 0 without relying on what sizes() lists
  // for it.
  if (split->widget(pane)->isHidden()) return 0;
  return split->sizes()[pane];
}

// Runs a shell command and returns what it wrote to standard output; standard error is included if
// the command itself redirects it. status receives the raw value of pclose, which is 0 for a
// normal exit with code 0. If popen fails, the result is empty and status is not written.
std::string runCommand(const std::string& command, int* status = nullptr) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // The output has been read to its end before the wait, so a command that prints a lot cannot
    // block on a full pipe.
    const int rc = pclose(p);
    if (status) *status = rc;
  }
  return out;
}

}  // namespace

// Builds a project whose layout holds three one-second files and puts the whole view tree into a
// shown window of 1500 by 1000. Tests then work through plain pointers into that tree, which vc
// owns. Geometry is real, so pane sizes can be measured, but a test has to call settle before
// measuring a pane that folds or unfolds with an animation.
class CDLayoutViewTree : public ::testing::Test {
protected:
  // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, which for
  // that reason has to cope with a project that was not created.
  void SetUp() override {
    cduitest::app();
    manager = makeRef<XFrameworkManager>();
    manager->setAudioCDEasyMode(false);
    XFrameworkManager::setDefaultXFrameworkManager(manager);
    project = XAudioProjectDocument::init();
    ASSERT_TRUE(project);
    list = project->docsListController();
    layout = list->audioCDLayout();
    ASSERT_TRUE(layout);
    for (const char* name : {"one", "two", "three"}) {
      const std::string f = dir.file(std::string(name) + ".wav");
      // One second of a 440 Hz sine, 16-bit stereo at 44100 Hz. The files stay in dir for the
      // length of the test, and a later test appends two.wav a second time.
      ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + f + "' synth 1 sine 440"));
      ASSERT_TRUE(
          layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 500, nullptr, {}, true, nullptr, nullptr));
    }
    window = std::make_unique<QWidget>();
    window->resize(1500, 1000);
    vc = makeRef<XAudioCDLayoutViewController>();
    // The view is loaded before the list is handed over. The opposite order, list first, is
    // covered by the last test in the file.
    QWidget* v = vc->view(window.get());
    v->setGeometry(0, 0, 1500, 1000);
    vc->setDocsListController(list);
    window->show();
    QApplication::processEvents();
    // From here on the pointers are borrowed from the tree under vc. They follow its nesting:
    // upper holds main, and main holds both sub and the tables.
    upper = vc->audioCDLayoutUpperViewController();
    ASSERT_TRUE(upper);
    main = upper->audioCDLayoutMainViewController();
    sub = main->subviewController();
    tables = main->bottomViewController();
    info = sub->infoViewController();
  }
  // The view tree is let go before the project it displays is disposed, and the default manager is
  // cleared last so that the next test starts with its own.
  void TearDown() override {
    upper = nullptr;
    vc = {};
    window.reset();
    if (project) project->dispose();
    XFrameworkManager::setDefaultXFrameworkManager({});
  }
  // The animations of the panes end.
  void settle() {
    // The macro keeps the event loop running while it polls, which is what lets the animations
    // advance. Each split view gets up to 3 seconds.
    for (XSplitView* s : {upper->splitView(), main->splitView(), sub->splitView(), tables->splitView()})
      QTRY_VERIFY_WITH_TIMEOUT(!s->isAnimating(), 3000);
    QApplication::processEvents();
  }
  // Settles first so that the picture shows the final state and not a pane halfway through
  // folding. The image is for looking at; no test compares it.
  void grab(const char* name) {
    settle();
    window->grab().save(QStringLiteral(BREV_TEST_OUTPUT_DIR "/") + QString::fromLatin1(name));
  }
  // index has to name an existing region, because the region found is used without a check.
  XAudioFileRegionWAHDEnvPlayer* player(int64_t index) {
    return layout->audioCDRegionAtIndex(index)->audioCDRegionPlayer().get();
  }
  // The header's strip or information button.
  XButton* headerButton(bool infoButton) const {
    auto* base = static_cast<XAudioProjectCommonViewController*>(vc.get());
    return infoButton ? base->toggleInfoBtn() : base->toggleStripBtn();
  }
  // The scroll view holds the view of the current tab as its document widget, so comparing this
  // pointer with a tab's view tells which tab is really on screen, independently of
  // currentMainViewID.
  QWidget* shownTab() const { return info->infoScrollView()->widget(); }

  // Declared first and thus destroyed last: the sound files outlive the members that were built on
  // them.
  brevtest::TempDir dir;
  Ref<XFrameworkManager> manager;
  Ref<XAudioProjectDocument> project;
  Ref<XAudioDocsListController> list;
  Ref<XAudioCDLayout> layout;
  std::unique_ptr<QWidget> window;
  Ref<XAudioCDLayoutViewController> vc;
  // Not owned. These are set at the end of SetUp and stay usable as long as vc keeps the tree.
  XAudioCDLayoutUpperViewController* upper = nullptr;
  XAudioCDLayoutMainViewController* main = nullptr;
  XAudioCDLayoutMainSubViewController* sub = nullptr;
  XAudioCDLayoutTablesContainer* tables = nullptr;
  XAudioCDLayoutInfoViewController* info = nullptr;
};

// Checks the freshly built tree from three sides: widget order and orientation in the four split
// views, the position on screen, and that the controllers and GUIs were all handed the same layout
// object. The start state is checked before the information pane is opened for the picture, so
// that call has to stay at the end.
TEST_F(CDLayoutViewTree, TheTreeStandsInOrderAndEveryPartHoldsTheOneLayout) {
  XAudioMixerAudioCDStripViewController* strip = upper->audioCDLayoutStripViewController();
  XSplitView* u = upper->splitView();
  ASSERT_EQ(u->count(), 2);
  EXPECT_EQ(u->widget(0), strip->view());
  EXPECT_EQ(u->widget(1), main->view());
  EXPECT_EQ(u->orientation(), Qt::Horizontal);
  ASSERT_EQ(main->splitView()->count(), 2);
  EXPECT_EQ(main->splitView()->orientation(), Qt::Vertical);
  EXPECT_EQ(main->splitView()->widget(0), sub->view());
  EXPECT_EQ(main->splitView()->widget(1), tables->view());
  ASSERT_EQ(sub->splitView()->count(), 2);
  EXPECT_EQ(sub->splitView()->widget(0), sub->upperViewController()->view());
  EXPECT_EQ(sub->splitView()->widget(1), info->view());
  ASSERT_EQ(tables->splitView()->count(), 2);
  EXPECT_EQ(tables->splitView()->widget(0), tables->leftViewController()->view());
  EXPECT_EQ(tables->splitView()->widget(1), tables->rightViewController()->view());
  // Side by side and one above the other on screen.
  auto at = [](QWidget* w) { return w->mapTo(w->window(), QPoint(0, 0)); };
  EXPECT_LT(at(strip->view()).x(), at(main->view()).x());
  EXPECT_LT(at(sub->view()).y(), at(tables->view()).y());
  EXPECT_LT(at(tables->leftViewController()->table()).x(), at(tables->rightViewController()->table()).x());

  // The strip: no custom settings, the seven-entry gain scale, its label.
  EXPECT_FALSE(strip->showCustomSettings());
  EXPECT_FALSE(strip->customViewController());
  EXPECT_EQ(strip->stripLabel()->text(), QStringLiteral("AudioCD Layout"));
  // Each table container has its own GUI with its own table, polling time.
  XAudioCDLayoutGUI* regions = tables->leftViewController()->audioCDLayoutGUI();
  XAudioCDLayoutGUI* tracks = tables->rightViewController()->audioCDLayoutGUI();
  // Two separate GUI objects are needed because each is wired to one table. The next two checks
  // make sure that the other table's outlet is empty.
  ASSERT_TRUE(regions && tracks && regions != tracks);
  EXPECT_TRUE(regions->cdOutlets().audioRegionsListTableView && !regions->cdOutlets().audioCDTracksListTableView);
  EXPECT_TRUE(tracks->cdOutlets().audioCDTracksListTableView && !tracks->cdOutlets().audioRegionsListTableView);
  // Three appended files give three region rows and also three track rows.
  EXPECT_EQ(regions->cdOutlets().audioRegionsListTableView->model()->rowCount(), 3);
  EXPECT_EQ(tracks->cdOutlets().audioCDTracksListTableView->model()->rowCount(), 3);
  EXPECT_TRUE(regions->cdOutlets().infoAudioRegionButton && tracks->cdOutlets().cdTrackInfoButton);
  EXPECT_EQ(tables->leftViewController()->audioDocsListControllerGUI()->openAudioFileSelectorID(), 6);
  EXPECT_EQ(tables->leftViewController()->audioDocsListControllerGUI()->docsListController(), list);
  // The one layout everywhere.
  const XAudioGenerator* g = layout.get();
  EXPECT_EQ(vc->audioCDLayout(), layout);
  EXPECT_EQ(strip->audioGenerator().get(), g);
  EXPECT_EQ(tables->leftViewController()->audioCDRegionInfoGUI()->audioGenerator().get(), g);
  EXPECT_EQ(regions->audioGenerator().get(), g);
  EXPECT_EQ(tracks->audioGenerator().get(), g);
  EXPECT_EQ(sub->upperViewController()->audioCDLayout(), layout.get());
  EXPECT_EQ(info->audioCDLayout(), layout);
  EXPECT_EQ(info->audioAudioCDLayoutGUI()->audioGenerator().get(), g);
  EXPECT_EQ(vc->transportBar()->filePlayerGUI()->audioGenerator().get(), g);
  auto* bar = dynamic_cast<XAudioCDLayoutTransportBar*>(vc->transportBar());
  // transportBar() is declared with a more general type, so the cast proves that the CD layout's
  // own kind of bar was created.
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->nibName(), QStringLiteral("XAudioCDTransportBarViewController"));
  EXPECT_FALSE(bar->audioCDLayoutGUI()) << "the bar's own GUI is a transport GUI";
  EXPECT_EQ(vc->audioCDLayoutBarGUI()->audioGenerator().get(), g);
  // The information pane starts hidden on the disc tab; the strip shown.
  EXPECT_TRUE(upper->audioCDInfoViewHidden());
  EXPECT_TRUE(info->view()->isHidden());
  EXPECT_FALSE(upper->editorStripViewHidden());
  EXPECT_EQ(info->currentMainViewID(), 0);
  // The three tabs with their titles.
  XTabControl* strip2 = info->tabControlViewController();
  ASSERT_EQ(strip2->tabItems().size(), 3u);
  const char* titles[] = {"AudioCD Info", "Region Info", "CD-Track Info"};
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(strip2->tabItemWithTag(i)->title(), QString::fromLatin1(titles[i]));
    EXPECT_EQ(XAudioCDLayoutInfoViewController::titleForTabItem(i), QString::fromLatin1(titles[i]));
  }
  // Valid tags are 0 to 2. Tag 3, one past the end, gives a null string rather than an empty
  // title.
  EXPECT_TRUE(XAudioCDLayoutInfoViewController::titleForTabItem(3).isNull());
  upper->setAudioCDInfoViewHidden(false);
  grab("cd-layout-tree.png");
}

// Pushes the dividers far past the limits and checks where the panes stop. The cases share one
// tree and are not reset in between, so each starts from the sizes that the previous one left.
TEST_F(CDLayoutViewTree, SplitterDragsStayWithinEachPanesLimits) {
  upper->setAudioCDInfoViewHidden(false);
  settle();
  // The width is measured rather than written down as a number. It serves as both minimum and
  // maximum below, which states that the strip can be folded but not resized.
  const int stripWidth = upper->audioCDLayoutStripViewController()->view()->width();
  EXPECT_EQ(thickness(upper->splitView(), 0), stripWidth);
  struct Case {
    const char* what;
    XSplitView* split;
    int pane;
    // Positive moves the handle right or down, which makes pane 0 larger and pane 1 smaller. A
    // negative delta on pane 1 therefore enlarges it.
    int delta;
    // Inclusive bounds for the measured pane. A maximum of 10000 means no upper limit, since the
    // window is just 1500 by 1000.
    int min, max;
    // Set where the push may fold the pane completely. A thickness of 0 is then as good as one
    // within the bounds.
    bool mayCollapse;
  };
  const Case cases[] = {
      {"strip wider", upper->splitView(), 0, 300, stripWidth, stripWidth, false},
      {"strip narrower", upper->splitView(), 0, -40, stripWidth, stripWidth, true},
      {"upper pane down to the tables' floor", main->splitView(), 1, 900, 100, 10000, false},
      {"tables up to the upper pane's floor", main->splitView(), 1, -900, 100, 10000, false},
      {"information pane wide", sub->splitView(), 1, -900, 140, 320, false},
      {"information pane narrow", sub->splitView(), 1, 150, 140, 320, true},
      {"region table narrow", tables->splitView(), 0, -1400, 105, 10000, false},
      {"track table narrow", tables->splitView(), 1, 1400, 105, 10000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The handle between pane 0 and pane 1.
    dragSplitHandle(c.split, 1, c.delta);
    const int t = thickness(c.split, c.pane);
    // A folded pane has no minimum to respect, so the remaining checks are skipped for it.
    if (c.mayCollapse && t == 0) continue;
    EXPECT_GE(t, c.min);
    EXPECT_LE(t, c.max);
    // The other pane keeps its own floor.
    if (c.split == main->splitView()) {
      // The cases measure the tables alone, so the upper pane's floor is checked here. Pushing the
      // tables up by 900 must not squeeze it below its minimum.
      EXPECT_GE(thickness(c.split, 0), XAudioCDLayoutMainViewController::kUpperMinThickness);
      EXPECT_GE(thickness(c.split, 1), XAudioCDLayoutMainViewController::kTablesMinThickness);
    }
    if (c.split == tables->splitView()) {
      // 1 - c.pane is the other table: 1 for pane 0 and 0 for pane 1. Both tables share the floor
      // of 105.
      EXPECT_GE(thickness(c.split, 1 - c.pane), 105);
    }
  }
  // A drag that folds the information pane away counts as hiding it.
  upper->setAudioCDInfoViewHidden(false);
  // The cases may have left the pane folded, so it is shown again and has to finish unfolding
  // before the handle is dragged.
  settle();
  // A push of 1000 to the right is far more than the pane's largest width of 320, so it goes past
  // the minimum and folds.
  dragSplitHandle(sub->splitView(), 1, 1000);
  EXPECT_EQ(thickness(sub->splitView(), 1), 0);
  EXPECT_TRUE(upper->audioCDInfoViewHidden());
}

// Enlarges the view by 200 in width and 150 in height and checks which panes take the difference.
// Sizes are noted after settle, as an unfinished animation would falsify the starting values.
TEST_F(CDLayoutViewTree, HoldingPanesKeepTheirSizeWhileTheWindowIsResized) {
  upper->setAudioCDInfoViewHidden(false);
  settle();
  const int tablesHeight = thickness(main->splitView(), 1), infoWidth = thickness(sub->splitView(), 1);
  const int upperHeight = thickness(main->splitView(), 0), wavesWidth = thickness(sub->splitView(), 0);
  const int regionWidth = thickness(tables->splitView(), 0), trackWidth = thickness(tables->splitView(), 1);
  // SetUp gave the view its geometry by hand, so the view is resized directly here. Going from
  // 1500 by 1000 to 1700 by 1150 gives the 200 and 150 expected below.
  vc->view()->resize(1700, 1150);
  QApplication::processEvents();
  // The tables and the information pane hold; their neighbours take the change.
  EXPECT_EQ(thickness(main->splitView(), 1), tablesHeight);
  EXPECT_EQ(thickness(sub->splitView(), 1), infoWidth);
  EXPECT_EQ(thickness(main->splitView(), 0), upperHeight + 150);
  // That the waveforms gain the full 200 also shows that the mixer strip kept its width; a wider
  // strip would have taken part of it.
  EXPECT_EQ(thickness(sub->splitView(), 0), wavesWidth + 200);
  // The two tables share the change.
  EXPECT_GT(thickness(tables->splitView(), 0), regionWidth);
  // The tables have to grow both, but how the 200 is divided between them is left open.
  EXPECT_GT(thickness(tables->splitView(), 1), trackWidth);
}

// Clicks the two header buttons twice each and compares widths before and after. Hiding has to
// hand the room to the neighbour while the split view as a whole keeps its width, and showing
// again has to bring back the exact earlier widths.
TEST_F(CDLayoutViewTree, TheHeaderButtonsHideAndShowTheStripAndTheInformationPaneKeepingTheWidth) {
  settle();
  XSplitView* u = upper->splitView();
  const int width = u->width();
  const int mainBefore = main->view()->width();
  const int stripWidth = upper->audioCDLayoutStripViewController()->view()->width();
  QTest::mouseClick(headerButton(false), Qt::LeftButton);
  EXPECT_TRUE(upper->editorStripViewHidden()) << "at once, while the pane folds";
  settle();
  EXPECT_TRUE(vc->stripView()->isHidden());
  EXPECT_EQ(u->width(), width);
  EXPECT_EQ(main->view()->width(), width);
  // At least, not exactly: with the strip gone the divider's own width falls to the main pane too.
  EXPECT_GE(main->view()->width(), mainBefore + stripWidth);
  grab("cd-layout-strip-hidden.png");
  QTest::mouseClick(headerButton(false), Qt::LeftButton);
  settle();
  EXPECT_FALSE(upper->editorStripViewHidden());
  // The strip comes back at the width it had and not at some default share of the split.
  EXPECT_EQ(vc->stripView()->width(), stripWidth);
  EXPECT_EQ(main->view()->width(), mainBefore);

  // The information button: shown within its limits, then hidden; the
  // waveform pane takes the room.
  QWidget* waves = sub->upperViewController()->view();
  // Taken after the strip is back, so the information button's effect is measured on its own.
  const int wavesBefore = waves->width();
  QTest::mouseClick(headerButton(true), Qt::LeftButton);
  settle();
  EXPECT_FALSE(upper->audioCDInfoViewHidden());
  EXPECT_TRUE(info->view()->isVisible());
  EXPECT_GE(info->view()->width(), 140);
  EXPECT_LE(info->view()->width(), 320);
  EXPECT_LT(waves->width(), wavesBefore);
  QTest::mouseClick(headerButton(true), Qt::LeftButton);
  settle();
  EXPECT_TRUE(upper->audioCDInfoViewHidden());
  EXPECT_TRUE(info->view()->isHidden());
  EXPECT_EQ(waves->width(), wavesBefore);
}

// Posts the notifications that ask for an information tab and checks the pane and the tab
// afterwards. A show request always ends on its tab unless its object means no, in which case the
// pane is hidden and the tab stays as it was. A toggle hides the pane if it is already on the
// requested tab and otherwise shows or switches to it, whatever the object says.
TEST_F(CDLayoutViewTree, ShowAndToggleRequestsShowSwitchOrHideTheInformationPane) {
  // What the notification carries: nothing, the number 1, the number 0, a false boolean, or a
  // dictionary. The dictionary stands for an object that is neither a number nor a boolean, and a
  // show request treats it like yes.
  enum Object { kNone, kYes, kNo, kNoFlag, kOther };
  struct Case {
    const char* what;
    bool hidden;  // before
    int64_t tab;  // before
    const char* name;
    Object object;
    bool hiddenAfter;
    int64_t tabAfter;
  };
  // To read a row: "show with NO hides" starts with the pane open on tab 1, sends a number 0, and
  // expects a hidden pane still on tab 1. Hiding does not change the tab, so the next toggle can
  // tell whether it asks for the same one.
  const Case cases[] = {
      {"show disc, hidden", true, 2, kAudioCDLayoutGUIWantsToShowAudioCDInfoView, kNone, false, 0},
      {"show region, YES", true, 0, kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, kYes, false, 1},
      {"show track, shown on region", false, 1, kAudioCDLayoutGUIWantsToShowCDTrackInfoView, kYes, false, 2},
      {"show track, shown on it", false, 2, kAudioCDLayoutGUIWantsToShowCDTrackInfoView, kNone, false, 2},
      {"show with another object", true, 0, kAudioCDLayoutGUIWantsToShowCDTrackInfoView, kOther, false, 2},
      {"show with NO hides", false, 1, kAudioCDLayoutGUIWantsToShowAudioRegionsInfoView, kNo, true, 1},
      {"show with a NO flag hides", false, 2, kAudioCDLayoutGUIWantsToShowAudioCDInfoView, kNoFlag, true, 2},
      {"show with NO, hidden already", true, 0, kAudioCDLayoutGUIWantsToShowCDTrackInfoView, kNo, true, 0},
      {"toggle hidden shows the tab", true, 0, kAudioCDLayoutGUIWantsToToggleCDTrackInfoView, kNone, false, 2},
      {"toggle the shown tab hides", false, 2, kAudioCDLayoutGUIWantsToToggleCDTrackInfoView, kNone, true, 2},
      {"toggle another tab switches", false, 1, kAudioCDLayoutGUIWantsToToggleCDTrackInfoView, kNone, false, 2},
      {"toggle ignores NO", true, 1, kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView, kNo, false, 1},
      {"toggle disc on disc hides", false, 0, kAudioCDLayoutGUIWantsToToggleAudioCDInfoView, kNone, true, 0},
      {"toggle region from disc", false, 0, kAudioCDLayoutGUIWantsToToggleAudioRegionsInfoView, kNone, false, 1},
  };
  // Holding references rather than addresses keeps the announced objects alive until they are
  // compared.
  std::vector<CfRef> announced;
  NotificationCenter::defaultCenter().addObserver(
      this, kXAudioCDLayoutMainViewControllerDidShowHideInfoView, nullptr,
      [&announced](const Notification& n) { announced.push_back(n.object); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Tab and visibility are brought to the row's starting point first. Doing so can itself
    // announce a change, so the list is cleared after settle and before the request is posted.
    info->switchMainView(c.tab);
    upper->setAudioCDInfoViewHidden(c.hidden);
    settle();
    announced.clear();
    CfRef object;
    if (c.object == kYes) object = CfNumber::fromInt64(1);
    if (c.object == kNo) object = CfNumber::fromInt64(0);
    if (c.object == kNoFlag) object = CfBoolean::from(false);
    if (c.object == kOther) object = CfDictionary::make(true);
    NotificationCenter::defaultCenter().post(c.name, object);
    // Checked without running the event loop: the state and the tab change while the notification
    // is being delivered. The widget itself is checked after settle, because a closing pane stays
    // visible until its animation ends.
    EXPECT_EQ(upper->audioCDInfoViewHidden(), c.hiddenAfter);
    EXPECT_EQ(info->currentMainViewID(), c.tabAfter);
    settle();
    EXPECT_EQ(info->view()->isHidden(), c.hiddenAfter);
    // Every change of the pane's state is announced, with the sub controller.
    if (c.hidden != c.hiddenAfter) {
      // Looks at the last announcement and not at the number of them. Rows that leave the
      // visibility unchanged make no statement about announcements.
      ASSERT_FALSE(announced.empty());
      // The cast to CfObject gives the address as the base type, which is the form in which the
      // notification holds its object.
      EXPECT_EQ(announced.back().get(), static_cast<CfObject*>(sub));
    }
  }
  // The callback refers to the local list, so it has to be removed before this function ends.
  NotificationCenter::defaultCenter().removeObserversOf(this);
  // The tables' information buttons send the toggles: twice on the track
  // table's shows the track tab, then hides the pane.
  upper->setAudioCDInfoViewHidden(true);
  settle();
  XButton* trackInfo = tables->rightViewController()->audioCDLayoutGUI()->cdOutlets().cdTrackInfoButton;
  QTest::mouseClick(trackInfo, Qt::LeftButton);
  EXPECT_FALSE(upper->audioCDInfoViewHidden());
  EXPECT_EQ(info->currentMainViewID(), 2);
  // There is no settle between the two clicks. The second one has to act on the new state even
  // though the pane may still be unfolding.
  QTest::mouseClick(trackInfo, Qt::LeftButton);
  EXPECT_TRUE(upper->audioCDInfoViewHidden());
}

// ---------------------------------------------------------------------------
// The saved view state

TEST_F(CDLayoutViewTree, TheViewStateNestsByItsKeysAndASecondProcessRestoresIt) {
  // The three values are the opposite of the start state, or differ from it: tab 2 instead of 0,
  // the information pane shown, the strip hidden. A state saved from defaults would fail below.
  info->switchMainView(2);
  upper->setAudioCDInfoViewHidden(false);
  upper->setEditorStripViewHidden(true);
  settle();
  Ref<CfDictionary> state = CfDictionary::make(true);
  Ref<XError> error;
  ASSERT_TRUE(vc->prepareProjectRestore(*state, &error));
  std::string why;
  // Written as XML and read back by Python's plistlib, so the format is checked by a reader that
  // shares no code with the writer.
  const std::vector<uint8_t> bytes = PropertyList::serialize(state.get(), PropertyList::Format::XML, &why);
  ASSERT_FALSE(bytes.empty()) << why;
  const std::string plist = dir.file("view.plist");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before Python opens it.
  std::ofstream(plist, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  const std::string script = dir.file("read.py");
  // Prints one line per value in the form path, type, value, with nested keys joined by slashes,
  // for example "XAudioCDLayoutViewController/transportBarViewHidden bool False". With the type in
  // the line, a flag saved as a plain number would be noticed.
  std::ofstream(script) << R"(import plistlib, sys
p = plistlib.load(open(sys.argv[1], 'rb'))
def walk(d, path):
    for k in sorted(d):
        v = d[k]
        if isinstance(v, dict):
            walk(v, path + [k])
        else:
            print('/'.join(path + [k]), type(v).__name__, v)
walk(p, [])
)";
  int status = 0;
  const std::string got = runCommand("/usr/bin/python3 '" + script + "' '" + plist + "'", &status);
  ASSERT_EQ(status, 0) << got;
  // Each controller stores its state in a dictionary under its own key inside that of its parent,
  // and the prefixes follow this nesting.
  const std::string top = "XAudioCDLayoutViewController/", up = top + "XAudioCDLayoutUpperViewController/",
                    mid = up + "XAudioCDLayoutMainViewController/";
  for (const std::string& line : {top + "transportBarViewHidden bool False", up + "editorStripViewHidden bool True",
                                  mid + "audioCDInfoViewHidden bool False", mid + "audioCDLayoutInfoTabID int 2",
                                  mid + "XAudioCDLayoutWaveformsContainer/defaultUpperFrameWidth float"})
    EXPECT_NE(got.find(line), std::string::npos) << line << "\n" << got;
  // Nothing else at the levels this view writes.
  std::istringstream in(got);
  for (std::string line; std::getline(in, line);) {
    if (line.find("XAudioCDLayoutWaveformsContainer/") == std::string::npos) {  // the pane's own entries
      // The key is the part before the first blank, as the script puts one between path and type.
      const std::string key = line.substr(0, line.find(' '));
      const bool known = key == top + "transportBarViewHidden" || key == up + "editorStripViewHidden" ||
                         key == mid + "audioCDInfoViewHidden" || key == mid + "audioCDLayoutInfoTabID";
      EXPECT_TRUE(known) << line;
    }
  }

  // A second run of this program restores the file in a fresh tree.
  const std::string edit = dir.file("edit.py");
  // Takes the source file, the target file and the name of the edit. "none" matches no branch and
  // yields an unchanged copy, so all four cases take the same way through plistlib.
  std::ofstream(edit) << R"(import plistlib, sys
p = plistlib.load(open(sys.argv[1], 'rb'))
up = p['XAudioCDLayoutViewController']['XAudioCDLayoutUpperViewController']
if sys.argv[3] == 'noTab':
    del up['XAudioCDLayoutMainViewController']['audioCDLayoutInfoTabID']
if sys.argv[3] == 'badTab':
    up['XAudioCDLayoutMainViewController']['audioCDLayoutInfoTabID'] = 7
if sys.argv[3] == 'noOwnKey':
    del p['XAudioCDLayoutViewController']['XAudioCDLayoutUpperViewController']
plistlib.dump(p, open(sys.argv[2], 'wb'))
)";
  struct Case {
    const char* edit;
    const char* expected;
  };
  // The child writes this line. The saved state has the information pane shown and the strip
  // hidden, yet hidden 1 and strip 0 are expected: restoring brings back the tab and leaves both
  // visibilities as the fresh tree has them. A missing tab entry counts as tab 0, not as the tab
  // shown before. 1766158962 is the four characters 'iErr' read as one number, 0x69457272.
  const Case cases[] = {{"none", "restored 1 tab 2 hidden 1 strip 0 error 0"},
                        {"noTab", "restored 1 tab 0 hidden 1 strip 0 error 0"},
                        // A tab that does not exist leaves the one shown.
                        {"badTab", "restored 1 tab 1 hidden 1 strip 0 error 0"},
                        {"noOwnKey", "restored 0 tab 1 hidden 1 strip 0 error 1766158962"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edit);
    const std::string edited = dir.file(std::string("edited-") + c.edit + ".plist");
    ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + edit + "' '" + plist + "' '" + edited + "' " + c.edit).c_str()));
    const std::string out = dir.file(std::string("restored-") + c.edit + ".txt");
    // /proc with this process's number leads to the running executable, whatever directory it was
    // started from. The number is put in here, since inside the shell it would be a different
    // process. The target test carries the DISABLED_ prefix and needs the extra flag to run, and
    // 2>&1 brings the log lines into the returned text.
    const std::string command = "BREV_CDVIEW_STATE='" + edited + "' BREV_CDVIEW_OUT='" + out +
                                "' QT_QPA_PLATFORM=offscreen /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests "
                                "--gtest_filter=CDLayoutViewTree.DISABLED_RestoreInASecondProcess 2>&1";
    const std::string log = runCommand(command, &status);
    EXPECT_EQ(status, 0) << log;
    std::ifstream result(out);
    std::string line;
    std::getline(result, line);
    // If the child stops before writing its file, line stays empty and this comparison fails with
    // the child's log.
    EXPECT_EQ(line, c.expected) << log;
    if (std::string(c.edit) == "noOwnKey") {
      // The failed restore has to be logged as well as returned.
      EXPECT_NE(log.find("[projectRestore] failed - err:'iErr' - 1766158962"), std::string::npos) << log;
    }
  }
}

// Run by the test above in a second process: restores the state file after
// putting the information pane on the region tab, and writes what it shows.
TEST_F(CDLayoutViewTree, DISABLED_RestoreInASecondProcess) {
  const char* path = std::getenv("BREV_CDVIEW_STATE");
  const char* out = std::getenv("BREV_CDVIEW_OUT");
  // Without both variables there is nothing to restore, for example when someone runs the disabled
  // tests by hand.
  if (!path || !out) GTEST_SKIP();
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const CfRef parsed = PropertyList::parse(bytes);
  // A plain pointer into the object that parsed keeps alive.
  auto* state = dynamic_cast<CfDictionary*>(parsed.get());
  ASSERT_TRUE(state);
  // Tab 1 differs from the start tab 0 and from the saved tab 2. The result thus tells three
  // outcomes apart: 2 was restored, 0 came from a missing entry, and 1 means the tab was left
  // alone.
  info->switchMainView(1);
  Ref<XError> error;
  const bool restored = vc->projectRestore(*state, &error);
  settle();
  // Written for failure as well as success, since one of the cases expects a failed restore. Flags
  // come out as 0 or 1, and error is 0 if none was set.
  std::ofstream(out) << "restored " << restored << " tab " << info->currentMainViewID() << " hidden "
                     << upper->audioCDInfoViewHidden() << " strip " << upper->editorStripViewHidden() << " error "
                     << (error ? error->code() : 0) << "\n";
}

// ---------------------------------------------------------------------------
// The information tabs

TEST_F(CDLayoutViewTree, RegionViewsSurviveRebuildsAndTheRegionTabFollowsTheCurrentRegion) {
  upper->setAudioCDInfoViewHidden(false);
  // This copy keeps the first three views alive through all that follows. A new view cannot then
  // turn up at an old address and pass for a kept one.
  auto views = info->audioCDLayoutRegionInfoViewsArray();
  ASSERT_EQ(views.size(), 3u);
  for (int64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(views[i]->audioFileRegionPlayer().get(), player(i));
    EXPECT_EQ(info->regionInfoViewByAudioCDRegionPlayer(player(i)), views[i].get());
  }
  EXPECT_EQ(info->regionInfoViewByAudioCDRegionPlayer(nullptr), nullptr);
  // On the disc tab a new current region leaves the document view.
  EXPECT_EQ(shownTab(), info->audioCDLayoutAudioCDInfoView()->view());
  // The tab is not the region tab, so the change is remembered and shows up once that tab is
  // opened below.
  ASSERT_TRUE(layout->setCurrentAudioCDRegionIndex(1));
  EXPECT_EQ(shownTab(), info->audioCDLayoutAudioCDInfoView()->view());
  // The region tab shows the view of the region current then, and follows.
  info->switchMainView(1);
  EXPECT_EQ(info->audioCDLayoutRegionInfoView(), views[1].get());
  EXPECT_EQ(shownTab(), views[1]->view());
  ASSERT_TRUE(layout->setCurrentAudioCDRegionIndex(0));
  EXPECT_EQ(shownTab(), views[0]->view());
  grab("cd-layout-region-tab.png");

  // Removing a region keeps the others' views; adding one keeps them too.
  const uint64_t middle = layout->audioCDRegionAtIndex(1)->uniqueID();
  // Regions are removed by their unique ID. An index would not do as an identity, because the
  // regions behind the removed one move up.
  layout->removeAudioCDRegion(middle);
  ASSERT_EQ(layout->numOfAudioCDRegions(), 2);
  auto after = info->audioCDLayoutRegionInfoViewsArray();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0].get(), views[0].get());
  // The third region has moved to index 1 and its view has moved with it. A view belongs to a
  // player and not to a position.
  EXPECT_EQ(after[1].get(), views[2].get());
  EXPECT_EQ(info->currentMainViewID(), 1) << "the tab shown is shown again";
  // The same file again, but as a new region at the end, so it stands at index 2 behind the two
  // kept ones.
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(dir.file("two.wav")).get(), 500, nullptr, {}, true,
                                               nullptr, nullptr));
  auto added = info->audioCDLayoutRegionInfoViewsArray();
  ASSERT_EQ(added.size(), 3u);
  EXPECT_EQ(added[0].get(), views[0].get());
  EXPECT_EQ(added[1].get(), views[2].get());
  EXPECT_EQ(added[2]->audioFileRegionPlayer().get(), player(2));
  // An empty layout has one view without a player, shown on the region tab.
  while (layout->numOfAudioCDRegions() > 0) layout->removeAudioCDRegion(layout->audioCDRegionAtIndex(0)->uniqueID());
  auto empty = info->audioCDLayoutRegionInfoViewsArray();
  // One view and not none, so the region tab still has something to show.
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_FALSE(empty[0]->audioFileRegionPlayer());
  ASSERT_TRUE(info->audioCDLayoutRegionInfoView());
  EXPECT_FALSE(info->audioCDLayoutRegionInfoView()->audioFileRegionPlayer());
  EXPECT_EQ(shownTab(), info->audioCDLayoutRegionInfoView()->view());
  // The track tab.
  info->switchMainView(2);
  EXPECT_EQ(shownTab(), info->audioCDTrackInfoView()->view());
  EXPECT_FALSE(info->audioCDLayoutRegionInfoView()) << "no region view after the region tab was left";
}

namespace {

// A layout that can claim one region more than it holds: its rebuild of
// the region views fails.
class CDViewTreeMiscountingLayout : public XAudioCDLayout {
public:
  CDViewTreeMiscountingLayout() : XAudioCDLayout(2, 0) {}
  // With extra set, a loop up to this count asks for a region past the end. The inherited list
  // itself stays intact.
  int64_t numOfAudioCDRegions() const override { return XAudioCDLayout::numOfAudioCDRegions() + (extra ? 1 : 0); }
  // Off at first, so that a proper set of views can be built before the failure is provoked.
  bool extra = false;
};

}  // namespace

// Uses an information controller on its own, without project or window, on a layout that can be
// made to miscount. The rebuild is started by hand, and the earlier views have to survive it.
TEST(CDLayoutInfoTabs, AFailedRebuildKeepsTheOldViewsReportsAndShowsTheTabAgain) {
  cduitest::app();
  brevtest::TempDir dir;
  const std::string f = dir.file("one.wav");
  ASSERT_EQ(0, layouttest::sox("-n -r 44100 -c 2 -b 16 '" + f + "' synth 1 sine 440"));
  auto layout = makeRef<CDViewTreeMiscountingLayout>();
  ASSERT_TRUE(layout->appendAudioCDRegionByURL(CfURL::fromFilePath(f).get(), 0, nullptr, {}, true, nullptr, nullptr));
  auto info = makeRef<XAudioCDLayoutInfoViewController>();
  // Loads the views first; the layout is handed over afterwards, the same order as in the fixture.
  info->view();
  info->setAudioCDLayout(layout);
  info->switchMainView(1);
  auto before = info->audioCDLayoutRegionInfoViewsArray();
  ASSERT_EQ(before.size(), 1u);
  QWidget* shown = info->infoScrollView()->widget();
  ASSERT_EQ(shown, before[0]->view());
  layout->extra = true;
  // Capturing starts right before the rebuild, so the first line captured is the one that the
  // rebuild logs.
  SystemLogCapture log;
  info->updateAudioCDLayoutRegionInfoViewsArray();
  const auto lines = log.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "[ERROR: updateAudioCDLayoutRegionInfoViewsArray FAILED] failed - err:'iErr' - 1766158962");
  auto after = info->audioCDLayoutRegionInfoViewsArray();
  ASSERT_EQ(after.size(), 1u);
  // The same object, not an equal one: the old array was left in place rather than rebuilt for the
  // one real region.
  EXPECT_EQ(after[0].get(), before[0].get());
  EXPECT_EQ(info->currentMainViewID(), 1);
  EXPECT_EQ(info->infoScrollView()->widget(), before[0]->view()) << "the tab is shown again";
  // The controller is released before the layout that it shows is disposed.
  info = {};
  layout->dispose();
}

// Loads a real effect into the first region's player and follows its editor window while tabs and
// regions change. The window is visible just while the region tab shows its region, and the wish
// to have it open is kept separately so that it can come back. The LV2 version of MDA Detune has
// to be installed.
TEST_F(CDLayoutViewTree, PlugInWindowsOfTheShownRegionCloseOnLeavingItAndReopenOnReturn) {
  XAudioEffectEditorWindow::install();
  // Source and manager are process-wide. The source is set before the manager builds its list, as
  // the list is made from it.
  XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
  XAUPluginsManager* plugins = XAUPluginsManager::allocDefaultAUPluginsManager();
  ASSERT_EQ(plugins->buildPluginList(), 0);
  XAudioFileRegionWAHDEnvPlayer* first = player(0);
  // A player may not have its sends manager yet, and the effect slot is taken from that manager.
  if (!first->audioSendsManager()) first->initAudioSendsManager(4);
  Ref<XAudioEffectControl> slot = first->audioSendsManager()->slot(0);
  ASSERT_TRUE(slot);
  const std::string maker = "David Robillard", name = "MDA Detune";
  // The effect is looked up by maker and name, and 0 means success. Its editor is expected to be
  // open straight after loading.
  ASSERT_EQ(slot->loadEffectAUPlugIn(&maker, &name, true), 0);
  auto visible = [&slot] { return slot->isPlugInEditorVisible(); };
  ASSERT_TRUE(visible());

  upper->setAudioCDInfoViewHidden(false);
  ASSERT_TRUE(layout->setCurrentAudioCDRegionIndex(0));
  info->switchMainView(1);
  EXPECT_TRUE(visible()) << "shown with its region";
  info->switchMainView(0);
  EXPECT_FALSE(visible()) << "closed on leaving the region tab";
  // Two separate facts: whether the window is on screen, and whether it should be when its region
  // is shown again. Leaving the tab changes the first and must not touch the second.
  EXPECT_TRUE(slot->shouldShowAudioEffectWindow()) << "remembered as open";
  info->switchMainView(1);
  EXPECT_TRUE(visible()) << "reopened on coming back";
  // Another region's view closes them; this region again reopens them.
  ASSERT_TRUE(layout->setCurrentAudioCDRegionIndex(1));
  EXPECT_FALSE(visible());
  ASSERT_TRUE(layout->setCurrentAudioCDRegionIndex(0));
  EXPECT_TRUE(visible());
  // The tab strip's menu does the same.
  QMenu* menu = info->tabControlMenu(info->tabControlViewController(), [this](QAction* a) {
    // Each menu entry carries its tab number in the "tag" property, which is passed on as if that
    // tab had been selected in the strip.
    info->tabControlDidChangeSelection(info->tabControlViewController(), a->property("tag").toLongLong());
  });
  // Entry 2 is the track tab, so this leaves the region tab by way of the menu.
  menu->actions()[2]->trigger();
  EXPECT_EQ(info->currentMainViewID(), 2);
  EXPECT_FALSE(visible());

  // The effect goes before the manager, and then source and window factory are reset, since later
  // tests in the same process would otherwise inherit them.
  slot->disposeAudioEffect();
  XAUPluginsManager::deallocDefaultAUPluginsManager();
  XAUPluginsManager::setComponentSource(nullptr);
  XAudioEffectWindowController::setFactory({});
}

// Switches tabs by clicking their buttons and checks after each click that controller, strip and
// menu agree.
TEST_F(CDLayoutViewTree, TheTabStripSwitchesTabsAndItsMenuMarksExactlyTheCurrentOne) {
  upper->setAudioCDInfoViewHidden(false);
  settle();
  XTabControl* strip = info->tabControlViewController();
  // The pane starts on tab 0, so this order makes every click a real change of tab.
  for (int64_t tab : {2, 0, 1}) {
    SCOPED_TRACE(tab);
    // A click on the tab's button, as a person.
    QTest::mouseClick(strip->tabItemWithTag(tab)->itemButton(), Qt::LeftButton);
    EXPECT_EQ(info->currentMainViewID(), tab);
    // The selected index is a position in the strip, so it is looked up from the tag instead of
    // being taken as equal to it.
    EXPECT_EQ(strip->selectedItemIndex(), strip->tabItemIndex(strip->tabItemWithTag(tab).get()));
    // The callback is empty because the menu is just inspected here and no entry is triggered.
    QMenu* menu = info->tabControlMenu(strip, {});
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->title(), QStringLiteral("Menu Title"));
    int checked = 0;
    for (QAction* a : menu->actions()) {
      EXPECT_TRUE(a->isEnabled());
      if (a->isChecked()) {
        ++checked;
        EXPECT_EQ(a->property("tag").toLongLong(), tab);
      }
    }
    // Together with the check in the loop, this says that exactly one entry is marked and that it
    // is the current tab's.
    EXPECT_EQ(checked, 1);
  }
  // The three tabs are fixed: the controller refuses both the question whether a tab can be closed
  // and the attempt to close it.
  EXPECT_FALSE(info->tabControlCanCloseItem(strip, 0));
  EXPECT_FALSE(info->tabControlCloseItem(strip, 0));
  grab("cd-layout-tabs.png");
}

// At the pane's widest the three tabs stand whole side by side, their titles
// unshortened, with no scroll arrows.
TEST_F(CDLayoutViewTree, AtThePanesWidestAllThreeTabsShowWithoutScrolling) {
  upper->setAudioCDInfoViewHidden(false);
  settle();
  XTabControl* strip = info->tabControlViewController();
  QWidget* pane = info->view(nullptr);
  // Dragged out as far as it goes, as a person.
  dragSplitHandle(sub->splitView(), 1, -900);
  settle();
  // The checks below make sense at the widest setting alone, so the test stops if the drag did not
  // reach 320.
  ASSERT_EQ(thickness(sub->splitView(), 1), 320);
  ASSERT_EQ(pane->width(), 320);
  QApplication::processEvents();
  const QRect visible = strip->visibleRect();
  for (int64_t tab = 0; tab < XAudioCDLayoutInfoViewController::kNumOfTabs; ++tab) {
    SCOPED_TRACE(tab);
    XTabItemRef item = strip->tabItemWithTag(tab);
    ASSERT_TRUE(item);
    // Contained in full, not just overlapping: a tab cut off at the edge fails.
    EXPECT_TRUE(visible.contains(item->view()->geometry()))
        << "tab at " << item->view()->x() << "+" << item->view()->width() << ", strip " << visible.width();
    const QFontMetrics fm(item->itemButton()->font());
    // Measured with the button's own font. A tab narrower than its title would have to shorten the
    // text.
    EXPECT_GE(item->view()->width(), fm.horizontalAdvance(info->titleForTabItem(tab)));
  }
  EXPECT_FALSE(strip->scrollLeftButton()->isVisible());
  EXPECT_FALSE(strip->scrollRightButton()->isVisible());
}

// Adds a second layout item to the project's list and hands the list over several times. The first
// layout has to stay the one in use, and each handover has to log the problem once.
TEST_F(CDLayoutViewTree, TwoLayoutsInTheListShowTheFirstAndLogEachTime) {
  Ref<XOutlineViewRootItem> root = list->rootItemByType(5);
  ASSERT_TRUE(root);
  // SetUp has already handed over the list while it held one layout, so the tree was built without
  // this complaint.
  root->addChild(makeRef<XAudioDocsListAudioCDLayoutItem>());
  SystemLogCapture log;
  auto logged = [&log] {
    int found = 0;
    const std::string head = "[ONLY one AudioCD Layout object, please!] failed - err:'", tail = "' - -50";
    // Counts the lines that begin and end as expected and leaves the error text between the quotes
    // open. The length is compared first, so that the position computed for the tail cannot go
    // below zero.
    for (const std::string& l : log.lines()) {
      if (l.rfind(head, 0) == 0 && l.size() > tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0)
        ++found;
    }
    return found;
  };
  upper->setDocsListController(list);
  upper->setDocsListController(list);
  EXPECT_EQ(logged(), 2);
  // A view given the list before it loads hands it over once.
  log.clear();
  // The view of this controller is not loaded here; it receives the list first, the reverse of
  // what SetUp does.
  auto fresh = makeRef<XAudioCDLayoutViewController>();
  fresh->setDocsListController(list);
  EXPECT_EQ(logged(), 1);
  EXPECT_EQ(fresh->audioCDLayout(), layout);
  // The same list a second time is not skipped as unchanged, which brings the count from 1 to 2.
  fresh->setDocsListController(list);
  EXPECT_EQ(logged(), 2);
  // After all handovers the strip in the first tree still plays the original layout and not the
  // added item's.
  EXPECT_EQ(upper->audioCDLayoutStripViewController()->audioGenerator().get(),
            static_cast<XAudioGenerator*>(layout.get()));
}

/*
 * Shows one of four pages, Info, Markers, Regions and MIDI, in a scroll area under a tab strip,
 * for which it is the data source. Pages are built late: switchMainView records the tab, but
 * nothing is placed until the scroll area is first shown, when eventFilter calls placeTab.
 * ensureContent makes a page once and binds it to the current player; setAudioFilePlayer rebinds
 * the pages made so far. Each page owns its view, so a view must be taken out of the scroll area
 * before that area replaces or deletes it.
 */
#include "ui/editor/XAudioFileEditorInfoViewController.h"

#include <QAction>
#include <QEvent>
#include <QVBoxLayout>

#include "platform/foundation/LocalizedStrings.h"
#include "players/XAudioFilePlayer.h"
#include "ui/controls/XTableHeader.h"

namespace {

constexpr int kHeaderHeight = 26;

}  // namespace

XAudioFileEditorInfoViewController::XAudioFileEditorInfoViewController() { viewDidLoad(); }

// Null when no player is set or the player is gone.
Ref<XAudioFilePlayer> XAudioFileEditorInfoViewController::audioFilePlayer() const { return audioFilePlayer_.lock(); }

XAudioFileEditorInfoViewController::~XAudioFileEditorInfoViewController() {
  // The shown view belongs to its content, not to the scroll view.
  if (infoScrollView_) infoScrollView_->takeWidget();
  // Cuts the strip off from this object, so it can't ask for tabs while the view is torn down.
  if (tabControl_) tabControl_->setDataSource(nullptr);
  delete view_;
}

QString XAudioFileEditorInfoViewController::titleForTabItem(int64_t tabID) const {
  // The order fixes the tab numbers; the switches in hasContent, makeContent, bindContent and
  // tabView must agree with it.
  static const char* titles[kNumOfTabs] = {"Info", "Markers", "Regions", "MIDI"};
  if (tabID < 0 || tabID >= kNumOfTabs) return QString();
  return QString::fromStdString(LocalizedString({}, titles[tabID], ""));
}

bool XAudioFileEditorInfoViewController::hasContent(int64_t tabID) const {
  switch (tabID) {
    case 0: return general_ != nullptr;
    case 1: return markers_ != nullptr;
    case 2: return regions_ != nullptr;
    case 3: return midi_ != nullptr;
    default: return false;
  }
}

// Safe to call repeatedly: a page that exists is left alone. A new one is bound at once, because
// setAudioFilePlayer passed it over while it didn't exist.
void XAudioFileEditorInfoViewController::ensureContent(int64_t tabID) {
  if (tabID < 0 || tabID >= kNumOfTabs || hasContent(tabID)) return;
  makeContent(tabID);
  bindContent(tabID);
}

// Like the three accessors after it, builds the page on demand, even if its tab was never shown.
XAudioFileEditorInfoGeneralView* XAudioFileEditorInfoViewController::audioFileEditorInfoGeneralView() {
  ensureContent(0);
  return general_.get();
}

XAudioFileEditorInfoMarkersView* XAudioFileEditorInfoViewController::audioFileEditorInfoMarkersView() {
  ensureContent(1);
  return markers_.get();
}

XAudioFileEditorInfoRegionsView* XAudioFileEditorInfoViewController::audioFileEditorInfoRegionsView() {
  ensureContent(2);
  return regions_.get();
}

XAudioFileEditorInfoMIDIView* XAudioFileEditorInfoViewController::audioFileEditorInfoMIDIView() {
  ensureContent(3);
  return midi_.get();
}

QWidget* XAudioFileEditorInfoViewController::tabView(int64_t tabID) {
  // Makes the page first, so the pointers used below are set; only a number outside 0 to 3 gives
  // null.
  ensureContent(tabID);
  switch (tabID) {
    case 0: return general_->view();
    case 1: return markers_->view();
    case 2: return regions_->view();
    case 3: return midi_->view();
    default: return nullptr;
  }
}

void XAudioFileEditorInfoViewController::viewDidLoad() {
  view_ = new QWidget;
  view_->setObjectName(QStringLiteral("XAudioFileEditorInfoViewController"));
  auto* column = new QVBoxLayout(view_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  headerContainer_ = new QWidget;
  headerContainer_->setFixedHeight(kHeaderHeight);
  column->addWidget(headerContainer_);
  infoScrollView_ = new QScrollArea;
  infoScrollView_->setObjectName(QStringLiteral("infoScrollView"));
  column->addWidget(infoScrollView_, 1);
  XTableHeader::installTableHeaderView(headerContainer_);

  tabControl_ = new XTabControl(headerContainer_);
  auto* headerLayout = new QVBoxLayout(headerContainer_);
  headerLayout->setContentsMargins(0, 0, 0, 0);
  headerLayout->addWidget(tabControl_);
  XTableHeader::installTableHeaderView(tabControl_->headerViewContainer());
  tabControl_->setDataSource(this);
  infoScrollView_->installEventFilter(this);

  // With -1 as the current tab, 0 counts as a change and goes through the whole switch. The page
  // itself waits for the scroll area to be shown.
  currentTabID_ = -1;
  switchMainView(0);
}

bool XAudioFileEditorInfoViewController::eventFilter(QObject* watched, QEvent* event) {
  // The type first: a scroll view being destroyed still sends events, and is
  // no scroll view any more for the comparison's cast.
  if (event->type() == QEvent::Show && watched == infoScrollView_ && !placesContent_) {
    placesContent_ = true;
    // Runs on the first show only, as placesContent_ stays set. The event is not swallowed, so the
    // scroll area still gets it.
    if (!infoScrollView_->widget()) placeTab(currentTabID_);
  }
  return QObject::eventFilter(watched, event);
}

void XAudioFileEditorInfoViewController::makeContent(int64_t tabID) {
  switch (tabID) {
    case 0: general_ = std::make_unique<XAudioFileEditorInfoGeneralView>(); break;
    case 1: markers_ = std::make_unique<XAudioFileEditorInfoMarkersView>(); break;
    case 2: regions_ = std::make_unique<XAudioFileEditorInfoRegionsView>(); break;
    case 3: midi_ = std::make_unique<XAudioFileEditorInfoMIDIView>(); break;
    default: break;
  }
}

void XAudioFileEditorInfoViewController::bindContent(int64_t tabID) {
  // Binding must not build a page: one that doesn't exist yet is skipped and bound later by
  // ensureContent.
  if (!hasContent(tabID)) return;
  // A null player is passed on too, which replaces the former one in the page's GUI objects.
  Ref<XAudioFilePlayer> p = audioFilePlayer();
  switch (tabID) {
    case 0:
      general_->audioFilePlayerGUI()->setAudioGenerator(p);
      general_->audioCDInfoGUI()->setAudioGenerator(p);
      general_->audioFileID3TagsGUI()->setAudioGenerator(p);
      break;
    case 1:
      markers_->audioFilePlayerGUI()->setAudioGenerator(p);
      markers_->audioTransportUserGUI()->setAudioGenerator(p);
      break;
    case 2: regions_->setAudioFilePlayer(p); break;
    case 3: midi_->audioFilePlayerMIDIGUI()->setAudioGenerator(p); break;
    default: break;
  }
}

void XAudioFileEditorInfoViewController::setAudioFilePlayer(const Ref<XAudioFilePlayer>& player) {
  audioFilePlayer_ = player;
  for (int64_t tab : {0, 1, 2, 3}) bindContent(tab);
}

// Puts away the old page, records the new tab and places its page if the scroll area has been
// shown. Going from Info to MIDI before that only changes the number, and neither page is built.
void XAudioFileEditorInfoViewController::switchMainView(int64_t tabID) {
  if (tabID != currentTabID_) {
    if (currentTabID_ >= 0 && currentTabID_ < kNumOfTabs && infoScrollView_->widget()) {
      // QScrollArea::setWidget deletes the widget it replaces, so the old view is taken out first
      // to survive for its page.
      QWidget* shown = infoScrollView_->takeWidget();
      shown->setParent(nullptr);
    }
    currentTabID_ = tabID;
    if (placesContent_ || infoScrollView_->isVisible()) placeTab(tabID);
  }
  // Stands outside the test, so the strip is brought in line even when the tab stays the same.
  if (tabControl_) tabControl_->syncSelectItemToDataSource(currentTabID_);
}

void XAudioFileEditorInfoViewController::placeTab(int64_t tabID) {
  // From here on a switch places its page at once, even while the scroll area is hidden, and
  // eventFilter has nothing left to do.
  placesContent_ = true;
  if (tabID < 0 || tabID >= kNumOfTabs) return;
  QWidget* v = tabView(tabID);
  // Markers and Regions hold tables that scroll by themselves, so they are stretched to the
  // visible area. Info and MIDI keep their own size and the scroll area scrolls them.
  const bool fullHeight = tabID == 1 || tabID == 2;
  infoScrollView_->setWidgetResizable(fullHeight);
  // A view that isn't resized by the scroll area keeps the size it has, so it is fitted to its
  // contents first.
  if (!fullHeight) v->adjustSize();
  // The scroll area becomes the view's parent here, which is why switchMainView and the destructor
  // take it out again.
  infoScrollView_->setWidget(v);
  if (tabID == 1) markers_->table()->setEnabled(true);
  if (tabID == 2) regions_->table()->setEnabled(true);
}

// ---------------------------------------------------------------------------
// Tab strip data source

int64_t XAudioFileEditorInfoViewController::tabControlNumberOfTabs(XTabControl*) { return kNumOfTabs; }

XTabItemRef XAudioFileEditorInfoViewController::tabControlItemAtIndex(XTabControl*, int64_t index) {
  return XTabControl::makeTitledItem(index, titleForTabItem(index));
}

QString XAudioFileEditorInfoViewController::tabControlTitleForItem(XTabControl*, int64_t index) {
  return titleForTabItem(index);
}

// Reports -1 until the first switchMainView has recorded a tab.
int64_t XAudioFileEditorInfoViewController::tabControlSelectedItem(XTabControl*) { return currentTabID_; }
bool XAudioFileEditorInfoViewController::tabControlCanCloseItem(XTabControl*, int64_t) { return false; }
bool XAudioFileEditorInfoViewController::tabControlCloseItem(XTabControl*, int64_t) { return false; }

void XAudioFileEditorInfoViewController::tabControlDidChangeSelection(XTabControl*, int64_t index) {
  switchMainView(index);
}

bool XAudioFileEditorInfoViewController::tabControlCanReorderItem(XTabControl*, int64_t) { return true; }
void XAudioFileEditorInfoViewController::tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>&) {}

QMenu* XAudioFileEditorInfoViewController::tabControlMenu(XTabControl*, std::function<void(QAction*)> itemAction) {
  std::vector<QString> titles;
  for (int64_t tab = 0; tab < kNumOfTabs; ++tab) titles.push_back(titleForTabItem(tab));
  // The member keeps the menu alive, since the caller gets a bare pointer; the next call replaces
  // the menu, so that pointer must not be kept.
  tabMenu_ = XTabControl::makeTabsMenu(titles, currentTabID_, itemAction);
  return tabMenu_.get();
}

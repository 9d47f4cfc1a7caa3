// Every text of the project window's main views read whole: offscreen at the
// window's least size and on a large screen, with a file in the editor, a
// three-track layout and a batch of three files, each visible button, label,
// check box, combo box, tab, header section and line edit holds its text (or
// elides it on purpose with the whole text as tool tip), and the titles the
// views colour themselves keep a contrast of 4.5:1 over their face.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryFile>
#include <QDialog>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTest>
#include <QTreeView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <map>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "app/BrevaneAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "app/XAppMainMenu.h"
#include "batch/XBatchProcessor.h"
#include "cd/layout/XAudioCDLayout.h"
#include "core/XFrameworkManager.h"
#include "core/XProgress.h"
#include "platform/corefoundation/CfURL.h"
#include "players/XAudioFilePlayer.h"
#include "project/XAudioDocsListAudioFileItem.h"
#include "project/XAudioDocsListController.h"
#include "project/XAudioProjectDocument.h"
#include "ui/editor/XAudioProjectCommonViewController.h"
#include "project/gui/XAudioProjectMainViewController.h"
#include "project/gui/XAudioProjectMainWindowController.h"
#include "project/gui/XAudioProjectViewController.h"
#include "project/gui/XAudioProjectWindows.h"
#include "project/gui/XDocumentController.h"
#include "support/MenuCommandWalk.h"
#include "support/ProjectWindowWithTakes.h"
#include "support/TempDir.h"
#include "support/TextContrast.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XButtonRow.h"
#include "ui/controls/XElidedComboBox.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/XToggleButton.h"
#include "ui/controls/XProgressDLG.h"
#include "ui/controls/XSplitView.h"
#include "ui/controls/XScreenFit.h"
#include "ui/editor/XDeviceChannelMenus.h"
#include "ui/editor/model/XAudioFileEditor.h"
#include "ui/waveform/XWaveformHRuler.h"
#include "ui/waveform/XWaveformVRuler.h"

namespace {

QString shown(const QString& t) { return XButtonRow::drawnTitle(t); }

// Elided on purpose: the shown text ends in an ellipsis and the tool tip
// holds the whole text.
bool elidedWithTip(const QWidget* w, const QString& text) {
  if (w->toolTip() == text && w->accessibleName() == text) return true;
  return text.endsWith(QChar(0x2026)) && !w->toolTip().isEmpty() && w->toolTip().startsWith(text.chopped(1));
}

QString describe(const QWidget* w) {
  QString path;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    if (!p->objectName().isEmpty()) {
      path = p->objectName();
      break;
    }
  return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('(') + path + QLatin1Char(')');
}

// What each visible text control of the window needs and has, in pixels.
QStringList cutTexts(QWidget* window) {
  QStringList out;
  constexpr int kSlack = 1;
  auto check = [&](const QWidget* w, const QString& text, int needs, int has) {
    if (text.trimmed().isEmpty() || needs <= has + kSlack || elidedWithTip(w, text)) return;
    out << QStringLiteral("%1 \"%2\" needs %3 px, has %4 of %5")
               .arg(describe(w), text)
               .arg(needs)
               .arg(has)
               .arg(w->width());
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->width() <= 1 || w->visibleRegion().isEmpty()) continue;
    const QFontMetrics fm(w->font());
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
      const QString t = shown(b->text());
      int has = b->contentsRect().width();
      if (auto* c = qobject_cast<QCheckBox*>(b)) {
        QStyleOptionButton o;
        o.initFrom(c);
        o.text = c->text();
        has = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c).width();
      } else if (qobject_cast<QPushButton*>(b)) {
        // The style draws the title within the label rectangle and cuts it there.
        QStyleOptionButton o;
        o.initFrom(b);
        has = b->style()->subElementRect(QStyle::SE_PushButtonContents, &o, b).width();
        if (!b->icon().isNull()) has -= b->iconSize().width() + 4;
      } else if (!b->icon().isNull()) {
        continue;  // icon-led tool buttons
      }
      check(b, t, fm.horizontalAdvance(t), has);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      if (l->wordWrap() || l->text().isEmpty() || Qt::mightBeRichText(l->text())) continue;
      const QString t = shown(l->text());
      int widest = 0;
      for (const QString& line : t.split(QLatin1Char('\n'))) widest = std::max(widest, fm.horizontalAdvance(line));
      const int indent = l->indent() > 0 ? l->indent() : 0;
      check(l, t, widest, l->contentsRect().width() - 2 * l->margin() - indent);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      QStyleOptionComboBox o;
      o.initFrom(c);
      o.editable = c->isEditable();
      const QRect field = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
      if (c->toolTip() != c->currentText())
        check(c, c->currentText(), fm.horizontalAdvance(c->currentText()), field.width());
    } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
      const int space = tabs->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, tabs);
      // A tab scrolled behind the bar's arrows is cut as well.
      int sight = tabs->width();
      for (const QToolButton* arrow : tabs->findChildren<QToolButton*>())
        if (arrow->isVisible()) sight = std::min(sight, arrow->x());
      for (int i = 0; i < tabs->count(); ++i) {
        const QString t = shown(tabs->tabText(i));
        if (tabs->tabToolTip(i) == t) continue;
        const QRect r = tabs->tabRect(i);
        check(tabs, t, fm.horizontalAdvance(t) + space / 2, std::min(r.width(), sight - r.left()));
      }
    } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
      if (!h->model() || h->orientation() != Qt::Horizontal) continue;
      const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      const QFontMetrics hfm(h->font());
      for (int s = 0; s < h->count(); ++s) {
        if (h->isSectionHidden(s) || h->sectionSize(s) == 0) continue;
        const QString t = h->model()->headerData(s, Qt::Horizontal, Qt::DisplayRole).toString();
        const QString tip = h->model()->headerData(s, Qt::Horizontal, Qt::ToolTipRole).toString();
        if (tip == t) continue;
        check(h, t, hfm.horizontalAdvance(t) + margin, h->sectionSize(s));
      }
    } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
      const QMargins m = e->textMargins();
      check(e, e->text(), fm.horizontalAdvance(e->text()), e->contentsRect().width() - m.left() - m.right() - 4);
    }
  }
  return out;
}

// The rulers of the window whose labels touch a neighbour, as drawn now.
QStringList crowdedRulers(QWidget* window) {
  QStringList out;
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!w->isVisible() || w->visibleRegion().isEmpty()) continue;
    std::vector<XWaveformRuler::Label> labels;
    if (auto* v = dynamic_cast<XWaveformVRuler*>(w))
      labels = v->labels();
    else if (auto* h = dynamic_cast<XWaveformHRuler*>(w))
      labels = h->labelsIn(h->originX(), h->width());
    else
      continue;
    for (size_t i = 0; i < labels.size(); ++i)
      for (size_t j = i + 1; j < labels.size(); ++j)
        if (labels[i].rect.intersects(labels[j].rect))
          out << QStringLiteral("%1 (%2 x %3): \"%4\" over \"%5\"")
                     .arg(describe(w))
                     .arg(w->width())
                     .arg(w->height())
                     .arg(labels[i].text, labels[j].text);
  }
  return out;
}

// The buttons whose title colour a view sets, read against their own face.
QStringList faintTitles(QWidget* window) {
  QStringList out;
  // As drawn in the window, over whatever the button's parents paint.
  const QImage shot = window->grab().toImage();
  // XButton has no meta-object of its own: a cast by meta-object would take
  // every push button (a dialog's own among them) for one.
  for (QPushButton* pushButton : window->findChildren<QPushButton*>()) {
    auto* b = dynamic_cast<XButton*>(pushButton);
    if (!b || !b->isVisible() || b->visibleRegion().isEmpty() || !b->titleTextColor() ||
        shown(b->text()).trimmed().isEmpty())
      continue;
    const QString t = shown(b->text());
    const int textWidth = QFontMetrics(b->font()).horizontalAdvance(t);
    const int right = std::min(b->width() - 3, (b->width() + textWidth) / 2 + 2);
    const QRect own(QPoint(right, b->height() / 3),
                    QSize(std::max(1, b->width() - 3 - right), std::max(1, b->height() / 3)));
    // A button scrolled partly out of its table shows neither title nor face to read.
    if (!b->visibleRegion().boundingRect().contains(own)) continue;
    const QRect face(b->mapTo(window, own.topLeft()), own.size());
    const double ratio = brevtest::contrastRatio(brevtest::commonestColor(shot, face), *b->titleTextColor());
    if (ratio < 4.5) out << QStringLiteral("%1 \"%2\" %3:1").arg(describe(b), t).arg(ratio, 0, 'f', 2);
  }
  return out;
}

// Where a control draws its text, in its own coordinates; empty for none.
QRect textArea(QWidget* w) {
  const QFontMetrics fm(w->font());
  const auto centred = [&](const QRect& in, const QString& t, int shift) {
    const QSize size(fm.horizontalAdvance(t), fm.height());
    return QStyle::alignedRect(w->layoutDirection(), Qt::AlignCenter, size, in).translated(shift, 0);
  };
  if (auto* c = qobject_cast<QCheckBox*>(w)) {
    QStyleOptionButton o;
    o.initFrom(c);
    o.text = c->text();
    const QRect in = c->style()->subElementRect(QStyle::SE_CheckBoxContents, &o, c);
    return QStyle::alignedRect(c->layoutDirection(), Qt::AlignLeft | Qt::AlignVCenter,
                               QSize(fm.horizontalAdvance(c->text()), fm.height()), in);
  }
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    const QString t = shown(b->text());
    if (t.trimmed().isEmpty()) return {};
    const int shift = b->icon().isNull() ? 0 : (b->iconSize().width() + 4) / 2;
    return centred(b->contentsRect(), t, shift).intersected(b->rect());
  }
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().trimmed().isEmpty()) return {};
    const int inset = l->margin() + std::max(0, l->indent());
    const QRect in = l->contentsRect().adjusted(inset, l->margin(), -inset, -l->margin());
    if (l->wordWrap() || Qt::mightBeRichText(l->text())) return in;
    const QStringList lines = shown(l->text()).split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, fm.horizontalAdvance(line));
    const QSize size(widest, fm.lineSpacing() * int(lines.size()));
    return QStyle::alignedRect(l->layoutDirection(), QStyle::visualAlignment(l->layoutDirection(), l->alignment()),
                               size, in)
        .intersected(l->rect());
  }
  return {};
}

// The two-state buttons that draw a light title over a face of their own: the
// effect slot's compare button and the CD tables' mode buttons.
const QStringList kOwnFaceToggles{QStringLiteral("presetCompare"), QStringLiteral("pregapModeButton"),
                                  QStringLiteral("fadeInMode"), QStringLiteral("fadeOutMode")};

// The enabled controls of the window named in the list whose text reads
// under 4.5:1 over the face it is drawn on, as the window draws it; each
// two-state button in both its states.
QStringList faintTexts(QWidget* window, const QStringList& names) {
  QStringList out;
  // Of the whole window, drawn once before: a panel may colour its texts as
  // it draws, so the first paint of a window shows what no one sees.
  window->grab();
  const QImage drawn = window->grab().toImage();
  const auto measure = [&](QWidget* w, const QImage& whole, const QString& state) {
    const QRect area = textArea(w);
    if (area.width() < 2 || area.height() < 2) return;
    // Only a text in sight is read.
    if (!w->visibleRegion().boundingRect().contains(area)) return;
    const QImage shot = whole.copy(QRect(w->mapTo(window, area.topLeft()), area.size()));
    const double ratio = brevtest::drawnTextContrast(shot, shot.rect());
    if (ratio < 4.5) {
      const auto* b = qobject_cast<QAbstractButton*>(w);
      const auto* l = qobject_cast<QLabel*>(w);
      out << QStringLiteral("%1 \"%2\"%3 %4:1")
                 .arg(describe(w),
                      b   ? shown(b->text())
                      : l ? l->text()
                          : QString(),
                      state)
                 .arg(ratio, 0, 'f', 2);
    }
  };
  for (QWidget* w : window->findChildren<QWidget*>()) {
    if (!names.contains(w->objectName()) || !w->isVisible() || !w->isEnabled() || w->visibleRegion().isEmpty())
      continue;
    auto* b = qobject_cast<QAbstractButton*>(w);
    if (!b && !qobject_cast<QLabel*>(w)) continue;
    if (!b || !b->isCheckable()) {
      measure(w, drawn, QString());
      continue;
    }
    auto* toggle = dynamic_cast<XToggleButton*>(b);
    const bool was = b->isChecked();
    for (bool on : {was, !was}) {
      const QSignalBlocker quiet(b);
      if (toggle)
        toggle->setState(on ? XToggleButton::kOnState : XToggleButton::kOffState);
      else
        b->setChecked(on);
      measure(w, on == was ? drawn : window->grab().toImage(), on ? QStringLiteral(" on") : QStringLiteral(" off"));
    }
    const QSignalBlocker quiet(b);
    if (toggle)
      toggle->setState(was ? XToggleButton::kOnState : XToggleButton::kOffState);
    else
      b->setChecked(was);
  }
  return out;
}

// The screens the walk runs on: the window's least size, and a large one beside it.
const QRect kSmallScreen(0, 0, 1280, 600), kLargeScreen(1280, 0, 1920, 1080);

QRect screenOfSize(QSize size) { return size.width() > kSmallScreen.width() ? kLargeScreen : kSmallScreen; }

// The window's frame and each of its visible push buttons that reach past
// the available area of the screen it opened on, and a window whose face is
// not the program's grey (Qt's light palette).
QStringList offScreenOrAlien(QWidget* w) {
  QStringList out;
  QScreen* screen = QGuiApplication::screenAt(w->frameGeometry().center());
  const QRect area = screen ? screen->availableGeometry() : QRect();
  const auto where = [](const QRect& r) {
    return QStringLiteral("%1,%2 %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  if (!area.contains(w->frameGeometry()))
    out << QStringLiteral("frame %1 outside %2").arg(where(w->frameGeometry()), where(area));
  const auto scrolled = [w](const QWidget* b) {
    for (const QWidget* p = b->parentWidget(); p && p != w; p = p->parentWidget())
      if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
  };
  for (QPushButton* b : w->findChildren<QPushButton*>()) {
    // A button in a scrolled area is reached by scrolling; the others are in sight, whole.
    if (!b->isVisible() || b->window() != w || scrolled(b)) continue;
    const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
    const QRect seen = b->visibleRegion().boundingRect();
    if (!area.contains(r) || !w->geometry().contains(r) || seen.size() != b->size())
      out << QStringLiteral("button \"%1\" at %2 (%3 of it in sight)")
                 .arg(b->text().isEmpty() ? b->accessibleName() : b->text(), where(r), where(seen));
  }
  // The face is what the window's bottom edge shows: a table or a page inside it may be light.
  {
    const QImage shot = w->grab().toImage();
    const QColor face = brevtest::commonestColor(shot, QRect(8, shot.height() - 4, shot.width() - 16, 4));
    const QColor grey = XScreenFit::windowGrey();
    if (face.lightnessF() > grey.lightnessF() + 0.05)
      out << QStringLiteral("face %1 lighter than the program's grey %2").arg(face.name(), grey.name());
  }
  return out;
}

QString menuPath(const QAction* a) {
  QString path = a->text();
  for (const QObject* p = a->parent(); p; p = p->parent())
    if (auto* m = qobject_cast<const QMenu*>(p); m && !m->title().isEmpty())
      path.prepend(m->title() + QLatin1String(" > "));
  return path;
}

QList<QPointer<QMenu>> builtMenus() {
  QList<QPointer<QMenu>> menus;
  for (QWidget* w : QApplication::allWidgets())
    if (auto* menu = qobject_cast<QMenu*>(w)) menus << menu;
  return menus;
}

// Menus made before the project window (by earlier tests of the process).
QList<QPointer<QMenu>>& earlierMenus() {
  static QList<QPointer<QMenu>> menus;
  return menus;
}

// Every menu the program has built for the project window, each validated as
// it is before it shows.
QList<QPointer<QMenu>> validatedMenus() {
  // A menu may build others again as it validates.
  QList<QPointer<QMenu>> menus;
  for (const QPointer<QMenu>& menu : builtMenus())
    if (!earlierMenus().contains(menu)) menus << menu;
  for (const QPointer<QMenu>& menu : menus)
    if (menu) QMetaObject::invokeMethod(menu, "aboutToShow");
  return menus;
}

// The items that open a window or a sheet: those whose title ends in an
// ellipsis, enabled as their menu validates them before it shows; beside them
// the about box, the recorders, and the built-in effects of one slot's
// chooser, each shown in its window as it is chosen.
QList<QPointer<QAction>> windowItems() {
  QList<QPointer<QAction>> out;
  const QStringList shows{QStringLiteral("showAboutDLG"), QStringLiteral("showHideOutputRecorder"),
                          QStringLiteral("showHideInputRecorder")};
  const QString noEffect = QStringLiteral("No Effect");
  bool effectsTaken = false;
  for (const QPointer<QMenu>& menu : validatedMenus()) {
    if (!menu) continue;
    const QList<QAction*> actions = menu->actions();
    const bool effects = !effectsTaken && std::any_of(actions.begin(), actions.end(),
                                                      [&](const QAction* a) { return a->text() == noEffect; });
    effectsTaken = effectsTaken || effects;
    for (QAction* a : actions) {
      const QString t = a->text();
      if (a->isSeparator() || a->menu() || !a->isVisible() || !a->isEnabled() || out.contains(a)) continue;
      // The update check asks the network.
      if (a->objectName() == QLatin1String("checkForUpdates")) continue;
      if (t.endsWith(QLatin1String("...")) || t.endsWith(QChar(0x2026)) || shows.contains(a->objectName()) ||
          (effects && a->isCheckable() && t != noEffect))
        out << a;
    }
  }
  return out;
}

// The windows a walk has read, and the file dialogs among them that carry an
// accessory of ours.
struct Opened {
  int windows = 0, exportPanels = 0;
};

// Chooses the item and reads each window it opens before closing it: a modal
// sheet from within its own event loop, a window shown beside the project
// window once the choice returns. Of a file dialog only our accessory counts.
QStringList cutTextsOfWindowsOpenedBy(QAction* item, const QString& grabs, Opened& opened) {
  QStringList out;
  QSet<QWidget*> seen;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) seen.insert(w);
  bool busy = false;
  // The next window shown since the choice; each is read once.
  const auto next = [&]() -> QWidget* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (!seen.contains(w) && w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip)
        return w;
    return nullptr;
  };
  const auto visit = [&] {
    if (busy) return;
    busy = true;
    while (QPointer<QWidget> w = next()) {
      seen.insert(w);
      for (int i = 0; i < 3 && w; ++i) QApplication::processEvents();
      if (!w) continue;
      // Of a file dialog only what we add under Qt's own four rows.
      QWidgetList ours{w};
      if (auto* files = qobject_cast<QFileDialog*>(w.data())) {
        ours.clear();
        auto* grid = qobject_cast<QGridLayout*>(files->layout());
        for (int i = 0; grid && i < grid->count(); ++i) {
          int row = 0, column = 0, rows = 0, columns = 0;
          grid->getItemPosition(i, &row, &column, &rows, &columns);
          if (row >= 4 && grid->itemAt(i)->widget()) ours << grid->itemAt(i)->widget();
        }
        if (!ours.isEmpty()) ++opened.exportPanels;
      }
      ++opened.windows;
      const QString name = menuPath(item) + QLatin1String(" -> ") + w->windowTitle() +
                           QStringLiteral(" (%1 x %2)").arg(w->width()).arg(w->height());
      for (QWidget* part : ours)
        for (const QString& cut : cutTexts(part) + crowdedRulers(part) + faintTexts(part, kOwnFaceToggles))
          out << name + QLatin1String(": ") + cut;
      for (const QString& fault : offScreenOrAlien(w)) out << name + QLatin1String(": ") + fault;
      if (!ours.isEmpty() && !grabs.isEmpty()) w->grab().save(grabs + QStringLiteral("-%1.png").arg(opened.windows));
      // A warning before a sheet is answered as it proposes, so that the
      // sheet is read too; every other window is cancelled.
      if (auto* box = qobject_cast<QMessageBox*>(w.data()); box && box->defaultButton())
        box->defaultButton()->click();
      else if (auto* d = qobject_cast<QDialog*>(w.data()))
        d->reject();
      else
        w->close();
    }
    busy = false;
  };
  brevtest::triggerVisiting(item, visit);
  return out;
}

class TextFitTest : public ::testing::Test, protected brevtest::ProjectWindowWithTakes {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "brev_project_window_tests", *argv[] = {name, nullptr};
    if (!qApp) {
      // Two screens, the least one and a large one beside it, as the walk reads windows on both.
      ASSERT_TRUE(screens.open());
      screens.write(QStringLiteral(R"({"screens": [
        {"name": "small", "x": 0, "y": 0, "width": 1280, "height": 600, "logicalDpi": 96},
        {"name": "large", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96}]})")
                        .toUtf8());
      screens.flush();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
      new QApplication(argc, argv);
    }
    ASSERT_NO_FATAL_FAILURE(open(dir, 2, true));
  }
  void TearDown() override { close(); }

  void show(int view, QSize size) {
    wc->window()->resize(size);
    project->switchProjectMainView(view);
    QApplication::processEvents();
    for (int i = 0; i < 300 && wc->audioProjectViewController()->isSideAnimationRunning(); ++i) QTest::qWait(10);
    QTest::qWait(50);
  }

  QTemporaryFile screens{QDir::tempPath() + QStringLiteral("/brev-screens-XXXXXX.json")};
  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
};

TEST_F(TextFitTest, EveryMainViewShowsItsTextsWholeAndReadableAtTheLeastAndALargeSize) {
  const char* names[] = {"Mixer", "Editor", "Audio CD", "Batch Processor"};
  for (QSize size : {QSize(1280, 600), QSize(1920, 1080)})
    for (int view = 0; view < 4; ++view) {
      SCOPED_TRACE(std::string(names[view]) + " at " + std::to_string(size.width()) + " x " +
                   std::to_string(size.height()));
      show(view, size);
      EXPECT_EQ(wc->window()->size(), size);
      if (qEnvironmentVariableIsSet("BREV_GRAB_DIR"))
        wc->window()->grab().save(qEnvironmentVariable("BREV_GRAB_DIR") +
                                  QStringLiteral("/%1-%2.png").arg(view).arg(size.width()));
      EXPECT_EQ(cutTexts(wc->window()).join(QLatin1Char('\n')).toStdString(), "");
      EXPECT_EQ(crowdedRulers(wc->window()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(TextFitTest, TheTitlesTheViewsColourReadOverTheirFaces) {
  const char* names[] = {"Mixer", "Editor", "Audio CD", "Batch Processor"};
  for (int view = 0; view < 4; ++view) {
    SCOPED_TRACE(names[view]);
    show(view, QSize(1280, 600));
    EXPECT_EQ(faintTitles(wc->window()).join(QLatin1Char('\n')).toStdString(), "");
    EXPECT_EQ(faintTexts(wc->window(), kOwnFaceToggles).join(QLatin1Char('\n')).toStdString(), "");
  }
}

// With the panels, sheets, windows and alerts the program installs before
// its first project.
class TextFitOfMenuWindowsTest : public TextFitTest {
protected:
  void SetUp() override {
    if (qApp) earlierMenus() = builtMenus();
    earlierMenus().removeAll(nullptr);
    BREVAppDelegate::initializeClass();
    TextFitTest::SetUp();
    // As the program does once its application object is made.
    XScreenFit::installForDialogs();
  }
};

TEST_F(TextFitOfMenuWindowsTest, EveryWindowAndSheetTheMenusOpenShowsItsTextsWhole) {
  // The document controller the recorders' items ask, and the program's menu
  // bar on the project window.
  XDocumentController documents;
  XAppDocumentController::install(&documents);
  documents.addDocument(project);
  BrevaneAppDelegate delegate;
  XAppMainMenu::build(wc->window(), delegate, {});
  const QString grabs = qEnvironmentVariable("BREV_GRAB_DIR");
  // Both screens are there to read the windows on; they come with the
  // application object, so the walk needs a process of its own (as ctest runs it).
  if (QGuiApplication::screens().size() != 2) GTEST_SKIP() << "the application was made before this test";
  for (QSize size : {QSize(1280, 600), QSize(1920, 1080)}) {
    SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
    // The project window on the screen of its size, the one the menus are chosen in.
    wc->window()->move(screenOfSize(size).topLeft());
    show(1, size);
    QApplication::setActiveWindow(wc->window());
    // The whole file selected and looped, as the sheets of a selection and a
    // loop ask.
    for (const char* step : {"selectAll:", "loopSelection:"}) {
      QAction* chosen = nullptr;
      for (const QPointer<QMenu>& menu : validatedMenus())
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
          if (a->objectName() == QLatin1String(step) && a->isEnabled()) chosen = a;
      ASSERT_TRUE(chosen) << step;
      chosen->trigger();
      QApplication::processEvents();
    }
    Opened opened;
    QStringList cut;
    QList<QPointer<QAction>> items = windowItems();
    std::stable_sort(items.begin(), items.end(),
                     [](const QPointer<QAction>& a, const QPointer<QAction>& b) { return menuPath(a) < menuPath(b); });
    for (const QPointer<QAction>& item : items)
      // An item whose menu was built again since is passed over.
      if (item)
        cut << cutTextsOfWindowsOpenedBy(
            item, grabs.isEmpty() ? grabs : grabs + QStringLiteral("/menu-%1").arg(size.width()), opened);
    // The processing sheets, the effect windows, the preferences, the CD
    // sheets and the export panels among them.
    EXPECT_GT(opened.windows, 40) << items.size() << " items";
    EXPECT_GT(opened.exportPanels, 10);
    EXPECT_EQ(cut.join(QLatin1Char('\n')).toStdString(), "");
  }
}

}  // namespace

namespace {

// The buttons of a main view that stand outside its content and transport
// areas: a second header row of the view's own.
QStringList ownHeaderButtons(XAudioProjectCommonViewController& view) {
  QStringList out;
  for (QAbstractButton* b : view.view()->findChildren<QAbstractButton*>()) {
    if (!b->isVisible() || b->visibleRegion().isEmpty()) continue;
    if (view.mainViewContainer()->isAncestorOf(b) || view.transportBarContainer()->isAncestorOf(b)) continue;
    out << b->text();
  }
  return out;
}

// Each title of the window's header row, counted.
std::map<QString, int> rowTitles(QWidget* row) {
  std::map<QString, int> count;
  for (QAbstractButton* b : row->findChildren<QAbstractButton*>())
    if (b->isVisible() && !b->text().isEmpty()) ++count[shown(b->text())];
  return count;
}

}  // namespace

TEST_F(TextFitTest, EachMainViewShowsOneHeaderRowThatHoldsItsOwnControls) {
  const char* names[] = {"Mixer", "Editor", "Audio CD", "Batch Processor"};
  XAudioProjectViewController* pv = wc->audioProjectViewController();
  QWidget* row = pv->header2Container();
  for (QSize size : {QSize(1280, 600), QSize(1920, 1080)})
    for (int view = 0; view < 4; ++view) {
      SCOPED_TRACE(std::string(names[view]) + " at " + std::to_string(size.width()));
      show(view, size);
      XAudioProjectCommonViewController* main = pv->mainViewController()->mainViewControllerByID(view);
      ASSERT_TRUE(main);
      EXPECT_EQ(ownHeaderButtons(*main).join(QLatin1Char(' ')).toStdString(), "");
      // The view's own control sits in the window's row, once, and so do Strip and Info.
      ASSERT_TRUE(main->transportHideShowBtn());
      EXPECT_TRUE(row->isAncestorOf(main->transportHideShowBtn()));
      EXPECT_TRUE(main->transportHideShowBtn()->isVisible());
      const std::map<QString, int> titles = rowTitles(row);
      for (const char* t : {"Strip", "Info", "Transport"})
        EXPECT_EQ(titles.count(QLatin1String(t)) ? titles.at(QLatin1String(t)) : 0, 1) << t;
    }
  // The mixer's transport button, reached in the row, still hides and shows its transport area.
  show(0, QSize(1280, 600));
  XAudioProjectCommonViewController* mixer = pv->mainViewController()->mainViewControllerByID(0);
  const bool hidden = mixer->transportBarViewHidden();
  QTest::mouseClick(mixer->transportHideShowBtn(), Qt::LeftButton);
  EXPECT_NE(mixer->transportBarViewHidden(), hidden);
  QTest::mouseClick(mixer->transportHideShowBtn(), Qt::LeftButton);
  EXPECT_EQ(mixer->transportBarViewHidden(), hidden);
  // Left for the editor, the mixer's header is its own again.
  show(1, QSize(1280, 600));
  EXPECT_FALSE(row->isAncestorOf(mixer->transportHideShowBtn()));
  EXPECT_TRUE(row->isAncestorOf(pv->mainViewController()->mainViewControllerByID(1)->transportHideShowBtn()));
}

namespace {

// A pop-up's title as the person sees it: cut by the style where it is a
// plain one, elided on purpose (its whole title then tool tip and
// accessible name) where it is one of ours.
QStringList cutPopUps(QWidget* window) {
  QStringList out;
  for (QComboBox* c : window->findChildren<QComboBox*>()) {
    if (!c->isVisible() || c->visibleRegion().isEmpty() || c->isEditable() || c->currentText().isEmpty()) continue;
    QString drawn = c->currentText();
    int room = 0;
    if (auto* e = dynamic_cast<XElidedComboBox*>(c)) {
      drawn = e->shownText();
      room = e->textRoom();
      if (drawn != c->currentText() && (!drawn.contains(QChar(0x2026)) || c->toolTip() != c->currentText() ||
                                        c->accessibleName() != c->currentText()))
        out << QStringLiteral("%1 \"%2\" elided to \"%3\" without its whole title")
                   .arg(describe(c), c->currentText(), drawn);
    } else {
      QStyleOptionComboBox o;
      o.initFrom(c);
      room = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width() - 2;
    }
    const int needs = c->fontMetrics().horizontalAdvance(drawn);
    if (needs > room + 1)
      out << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(describe(c), drawn).arg(needs).arg(room);
  }
  return out;
}

}  // namespace

TEST_F(TextFitTest, TheOutputStripsChannelMenusShowLongPortNamesWholeOrElidedWithTheWholeName) {
  // The channels as a JACK server names them.
  const std::vector<std::string> ports = {"system:playback_1", "system:playback_2"};
  const char* names[] = {"Mixer", "Editor", "Audio CD"};
  for (QSize size : {QSize(1280, 600), QSize(1920, 1080)})
    for (int view = 0; view < 3; ++view) {
      SCOPED_TRACE(std::string(names[view]) + " at " + std::to_string(size.width()));
      show(view, size);
      int menus = 0;
      for (const char* side : {"leftMenu", "rightMenu"})
        for (QComboBox* m : wc->window()->findChildren<QComboBox*>(QLatin1String(side))) {
          XDeviceChannelMenus::fill(m, ports);
          m->setCurrentIndex(side[0] == 'l' ? 2 : 3);
          m->activated(m->currentIndex());
          menus += m->isVisible() ? 1 : 0;
        }
      QApplication::processEvents();
      EXPECT_GE(menus, 2);
      if (qEnvironmentVariableIsSet("BREV_GRAB_DIR"))
        wc->window()->grab().save(qEnvironmentVariable("BREV_GRAB_DIR") +
                                  QStringLiteral("/ports-%1-%2.png").arg(view).arg(size.width()));
      EXPECT_EQ(cutPopUps(wc->window()).join(QLatin1Char('\n')).toStdString(), "");
      EXPECT_EQ(cutTexts(wc->window()).join(QLatin1Char('\n')).toStdString(), "");
    }
}

TEST_F(TextFitTest, TheLayoutsTablesFitTheirPanesOnALargeScreenAndKeepTheirTitlesWhole) {
  for (QSize size : {QSize(1920, 1080), QSize(1280, 600)}) {
    SCOPED_TRACE(size.width());
    show(2, size);
    for (const char* name : {"audioRegionsListTableView", "audioCDTracksListTableView"}) {
      SCOPED_TRACE(name);
      auto* table = wc->window()->findChild<QTableView*>(QLatin1String(name));
      ASSERT_TRUE(table && table->isVisible());
      const bool scrolls = table->horizontalScrollBar()->isVisible();
      // The region table, the wider pane, holds all its columns on a large screen.
      if (size.width() == 1920 && QLatin1String(name) == QLatin1String("audioRegionsListTableView")) {
        EXPECT_FALSE(scrolls);
      }
      // Every section holds its title, and where nothing scrolls every section lies inside the table.
      QHeaderView* h = table->horizontalHeader();
      const int margin = 2 * h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      for (int c = 0; c < h->count(); ++c) {
        const QString title = h->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(h->sectionSize(c), h->fontMetrics().horizontalAdvance(title) + margin) << title.toStdString();
        if (!scrolls) {
          EXPECT_LE(h->sectionViewportPosition(c) + h->sectionSize(c), h->viewport()->width()) << title.toStdString();
        }
      }
      // Times whole in their cells.
      const QModelIndex start = table->model()->index(0, 2);
      EXPECT_GE(table->columnWidth(2), table->fontMetrics().horizontalAdvance(start.data().toString()))
          << start.data().toString().toStdString();
    }
  }
}

TEST_F(TextFitTest, AtTheLeastSizeTheLayoutsTablesShowTheirButtonBarsTitlesAndThreeRows) {
  for (QSize size : {QSize(1280, 600), QSize(1920, 1080)}) {
    SCOPED_TRACE(size.width());
    show(2, size);
    QWidget* window = wc->window();
    const QRect inWindow = window->rect();
    // The whole widget in sight, within the window.
    const auto whole = [&](QWidget* w) {
      return w && w->isVisible() && w->visibleRegion().boundingRect().size() == w->size() &&
             inWindow.contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size()));
    };
    for (const char* name : {"audioRegionsListTableView", "audioCDTracksListTableView"}) {
      SCOPED_TRACE(name);
      auto* table = window->findChild<QTableView*>(QLatin1String(name));
      ASSERT_TRUE(table);
      // The titles are drawn in the header's viewport.
      QWidget* titles = table->horizontalHeader()->viewport();
      EXPECT_TRUE(titles->isVisible() && titles->visibleRegion().boundingRect().height() == titles->height() &&
                  inWindow.contains(QRect(titles->mapTo(window, QPoint(0, 0)), titles->size())))
          << "the column titles: " << titles->visibleRegion().boundingRect().height() << " of " << titles->height();
      int rows = 0;
      for (int r = 0; r < table->model()->rowCount(); ++r) {
        const QRect cell = table->visualRect(table->model()->index(r, 1));
        if (!cell.isEmpty() && table->viewport()->rect().contains(cell)) ++rows;
      }
      EXPECT_GE(rows, 3) << "rows in sight";
    }
    for (const char* name : {"commandsButton", "infoAudioRegionButton", "cdTrackCommandsButton", "cdTrackInfoButton"})
      EXPECT_TRUE(whole(window->findChild<QAbstractButton*>(QLatin1String(name)))) << name;
    // "Set All Pauses..." is reached from the CD-Tracks button's menu.
    auto* commands = window->findChild<QAbstractButton*>(QStringLiteral("cdTrackCommandsButton"));
    ASSERT_TRUE(commands);
    QTest::mouseClick(commands, Qt::LeftButton);
    QApplication::processEvents();
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu && menu->objectName() == QLatin1String("cdTrackCommandsMenu"));
    QAction* pauses = nullptr;
    for (QAction* a : menu->actions())
      if (a->text() == QLatin1String("Set All Pauses...")) pauses = a;
    ASSERT_TRUE(pauses);
    EXPECT_TRUE(pauses->isVisible() && pauses->isEnabled());
    menu->close();
    // The transport row under the view, whole.
    XAudioProjectCommonViewController* cd =
        wc->audioProjectViewController()->mainViewController()->mainViewControllerByID(2);
    ASSERT_TRUE(cd);
    EXPECT_TRUE(inWindow.contains(
        QRect(cd->transportBarContainer()->mapTo(window, QPoint(0, 0)), cd->transportBarContainer()->size())));
  }
}

TEST_F(TextFitTest, TheMixersRoomBesideItsStripsAndTheDocumentsListBelowItsRowsAreDark) {
  show(0, QSize(1920, 1080));
  QWidget* window = wc->window();
  const QImage shot = window->grab().toImage();
  const auto faceOf = [&](QWidget* w, QRect local) {
    return brevtest::commonestColor(shot, QRect(w->mapTo(window, local.topLeft()), local.size()));
  };
  auto* strips = window->findChild<QScrollArea*>(QStringLiteral("scrollView"));
  ASSERT_TRUE(strips && strips->widget());
  const int end = strips->widget()->geometry().right() + 1;
  ASSERT_LT(end, strips->viewport()->width() - 40) << "room beside the strips on a large screen";
  const QRect room(end + 8, 8, strips->viewport()->width() - end - 16, strips->viewport()->height() - 16);
  EXPECT_LT(faceOf(strips->viewport(), room).lightnessF(), 0.3)
      << faceOf(strips->viewport(), room).name().toStdString();

  auto* documents = window->findChild<QTreeView*>(QStringLiteral("documentsTable"));
  ASSERT_TRUE(documents);
  QWidget* rows = documents->viewport();
  int below = 0;
  for (QModelIndex i = documents->model()->index(0, 0); i.isValid(); i = documents->indexBelow(i))
    below = std::max(below, documents->visualRect(i).bottom() + 1);
  ASSERT_LT(below, rows->height() - 40) << "room below the rows";
  const QRect empty(4, below + 8, rows->width() - 8, rows->height() - below - 16);
  EXPECT_LT(faceOf(rows, empty).lightnessF(), 0.3) << faceOf(rows, empty).name().toStdString();
}

// At the least size as on a large screen, the pane holds its rows in its
// column: nothing scrolls sideways.
TEST_F(TextFitTest, TheRegionInfoPaneHoldsItsRowsWithinItsColumn) {
  for (QSize size : {QSize(1600, 900), QSize(1280, 600)}) {
    SCOPED_TRACE(size.width());
    show(2, size);
    auto* info = wc->window()->findChild<QAbstractButton*>(QStringLiteral("infoAudioRegionButton"));
    ASSERT_TRUE(info);
    auto* pane = wc->window()->findChild<QScrollArea*>(QStringLiteral("infoScrollView"));
    if (!pane || !pane->isVisible()) QTest::mouseClick(info, Qt::LeftButton);
    pane = wc->window()->findChild<QScrollArea*>(QStringLiteral("infoScrollView"));
    ASSERT_TRUE(pane && pane->isVisible() && pane->widget());
    // The pane slides open to its width; its split view says when it is there.
    XSplitView* split = nullptr;
    for (QWidget* p = pane; p && !split; p = p->parentWidget()) split = dynamic_cast<XSplitView*>(p);
    ASSERT_TRUE(split);
    for (int i = 0, still = 0, last = -1; i < 500 && still < 5; ++i) {
      QTest::qWait(10);
      still = !split->isAnimating() && pane->width() == last ? still + 1 : 0;
      last = pane->width();
    }
    if (qEnvironmentVariableIsSet("BREV_GRAB_DIR"))
      wc->window()->grab().save(qEnvironmentVariable("BREV_GRAB_DIR") +
                                QStringLiteral("/regioninfo-%1.png").arg(size.width()));
    EXPECT_LE(pane->widget()->width(), pane->viewport()->width()) << "nothing scrolls sideways";
    EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
    EXPECT_EQ(cutTexts(pane).join(QLatin1Char('\n')).toStdString(), "");
  }
}

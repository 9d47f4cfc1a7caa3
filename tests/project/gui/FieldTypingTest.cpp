// Every key typed into a field lands in it: the project window with a file
// in the editor, a three-track layout and a batch of three files, each field
// of its four main views, of their information tabs and of the windows the
// menus open (line edits, spin boxes, editable combo boxes, text edits, the
// tables' cell editors and the value fields' pop-up editors) typed into as a
// person types, through the application's event path so that the window's
// key monitor sees every key; the transport stays stopped.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSet>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QValidator>

#include <functional>

#include "../DocsListTestSupport.h"
#include "../ProjectTestSupport.h"
#include "app/BrevaneAppDelegate.h"
#include "app/XAppDocumentController.h"
#include "app/XAppMainMenu.h"
#include "app/XKeyboardManager.h"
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
#include "ui/controls/XButton.h"
#include "ui/controls/XOutlineViewControllerOutlineView.h"
#include "ui/controls/XProgressDLG.h"
#include "ui/controls/XTabControl.h"
#include "ui/controls/XTextControl.h"
#include "ui/editor/model/XAudioFileEditor.h"

namespace {

const QString kTyped = QStringLiteral("Side A, take 2.5 + 1 - 0");

QString describe(const QWidget* w) {
  QString path;
  for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
    if (!p->objectName().isEmpty()) {
      path = p->objectName();
      break;
    }
  return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('(') + path + QLatin1Char(')');
}

// Counts the key presses that reach a widget past the application's filters.
class KeyCounter : public QObject {
public:
  explicit KeyCounter(QWidget* w) : w_(w) { w->installEventFilter(this); }
  ~KeyCounter() override {
    if (w_) w_->removeEventFilter(this);
  }
  int presses = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) ++presses;
    return false;
  }

private:
  QPointer<QWidget> w_;
};

// A spin box's prefix and suffix around what is typed.
std::pair<QString, QString> affixes(const QAbstractSpinBox* s) {
  if (auto* i = qobject_cast<const QSpinBox*>(s)) return {i->prefix(), i->suffix()};
  if (auto* d = qobject_cast<const QDoubleSpinBox*>(s)) return {d->prefix(), d->suffix()};
  return {};
}

// The text a field holds, as a person reads it.
QString textOf(QWidget* w) {
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    const auto [prefix, suffix] = affixes(s);
    return s->text().mid(prefix.size()).chopped(std::min(suffix.size(), s->text().size() - prefix.size()));
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) return e->toPlainText();
  if (auto* e = qobject_cast<QTextEdit*>(w)) return e->toPlainText();
  return {};
}

// What the field lets through as it is typed, one character at a time, and
// takes whole at the end.
bool acceptsAsTyped(QWidget* w, const QString& keys) {
  for (qsizetype n = 1; n <= keys.size(); ++n) {
    QString prefix = keys.left(n);
    int pos = int(n);
    QValidator::State state = QValidator::Acceptable;
    if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
      const auto [before, after] = affixes(s);
      QString whole = before + prefix + after;
      pos += int(before.size());
      state = s->validate(whole, pos);
    } else {
      QLineEdit* line = qobject_cast<QLineEdit*>(w);
      if (auto* c = qobject_cast<QComboBox*>(w)) line = c->lineEdit();
      if (const QValidator* v = line ? line->validator() : nullptr) state = v->validate(prefix, pos);
    }
    if (state == QValidator::Invalid || (n == keys.size() && state != QValidator::Acceptable)) return false;
  }
  return true;
}

// The whole phrase for a free field; for a numeric one the first string of
// its legal keys it takes, with as many of the digits, "." and "-" as it can.
QString keysFor(QWidget* w) {
  const QStringList tries{kTyped,
                          QStringLiteral("-12.5"),
                          QStringLiteral("12.5"),
                          QStringLiteral("-125"),
                          QStringLiteral("125"),
                          QStringLiteral("12"),
                          QStringLiteral("1")};
  for (const QString& t : tries)
    if (acceptsAsTyped(w, t)) return t;
  return {};
}

void selectAllOf(QWidget* w) {
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) s->selectAll();
  if (auto* c = qobject_cast<QComboBox*>(w); c && c->lineEdit()) c->lineEdit()->selectAll();
  if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
  if (auto* e = qobject_cast<QPlainTextEdit*>(w)) e->selectAll();
  if (auto* e = qobject_cast<QTextEdit*>(w)) e->selectAll();
}

// Puts back what the field held, without a commit of its own.
void restore(QWidget* w, const QString& text) {
  const QSignalBlocker quiet(w);
  if (auto* s = qobject_cast<QAbstractSpinBox*>(w)) {
    selectAllOf(s);
    if (auto* line = s->findChild<QLineEdit*>()) line->insert(text);
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    c->setEditText(text);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    e->setText(text);
  } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
    e->setPlainText(text);
  } else if (auto* e = qobject_cast<QTextEdit*>(w)) {
    e->setPlainText(text);
  }
}

class FieldTypingTest : public ::testing::Test, protected brevtest::ProjectWindowWithTakes {
protected:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "brev_project_window_tests", *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
    BREVAppDelegate::initializeClass();
    ASSERT_NO_FATAL_FAILURE(open(dir, 30));
    activate();
  }
  void TearDown() override { close(); }

  bool transportStarted() const { return (player() && player()->isPlaying()) || (layout && layout->isPlaying()); }

  void activate() {
    QApplication::setActiveWindow(wc->window());
    wc->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(wc->window(), 2000));
  }

  void show(int view) {
    project->switchProjectMainView(view);
    QApplication::processEvents();
    for (int i = 0; i < 300 && wc->audioProjectViewController()->isSideAnimationRunning(); ++i) QTest::qWait(10);
    QTest::qWait(30);
  }

  // The window's Info button of the view shown, where it has one.
  QAbstractButton* infoButton() const {
    for (QAbstractButton* b : wc->audioProjectViewController()->header2Container()->findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && b->text() == QLatin1String("Info")) return b;
    return nullptr;
  }

  // Types into the field as a person does and answers what went wrong.
  QStringList typeInto(QWidget* field, const QString& where) {
    const QString name = where + QLatin1String(": ") + describe(field);
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QWidget* focus = QApplication::focusWidget();
    if (focus != field && !field->isAncestorOf(focus) && focus != field->focusProxy())
      return {name + QLatin1String(" takes no focus")};
    const QString before = textOf(field);
    const QString keys = keysFor(field);
    if (keys.isEmpty()) return {name + QLatin1String(" takes none of the keys")};
    selectAllOf(field);
    const bool masked = qobject_cast<QLineEdit*>(field) && !qobject_cast<QLineEdit*>(field)->inputMask().isEmpty();
    int room = int(keys.size());
    if (auto* line = qobject_cast<QLineEdit*>(field)) room = std::min(room, line->maxLength());
    QStringList out;
    {
      KeyCounter counter(field);
      QTest::keyClicks(field, keys);
      if (counter.presses != keys.size())
        out << name + QStringLiteral(" got %1 of the %2 keys").arg(counter.presses).arg(keys.size());
    }
    const QString got = textOf(field);
    if (!masked && got != keys.left(room)) out << name + QStringLiteral(" holds \"%1\" after \"%2\"").arg(got, keys);
    if (transportStarted()) out << name + QLatin1String(" started the transport");
    restore(field, before);
    ++typed;
    return out;
  }

  // Each field the root shows, and each editable cell of its tables' first rows.
  QStringList typeIntoEveryField(QWidget* root, const QString& where) {
    QStringList out;
    QList<QPointer<QWidget>> fields;
    QList<QPointer<QAbstractItemView>> tables;
    for (QWidget* w : root->findChildren<QWidget*>()) {
      if (!w->isVisible() || !w->isEnabled()) continue;
      if (auto* v = qobject_cast<QAbstractItemView*>(w)) tables << v;
      if (!XKeyboardManager::takesTypedKeys(w)) continue;
      QWidget* parent = w->parentWidget();
      if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) continue;
      bool inTable = false;
      for (QWidget* p = parent; p && p != root; p = p->parentWidget())
        inTable = inTable || qobject_cast<QAbstractItemView*>(p);
      if (!inTable) fields << w;
    }
    for (const QPointer<QWidget>& f : fields)
      if (f && f->isVisible()) out << typeInto(f, where);
    // A value field edits in its pop-up editor.
    QList<QPointer<XTextControl>> values;
    for (QWidget* w : root->findChildren<QWidget*>())
      if (auto* c = dynamic_cast<XTextControl*>(w); c && c->isVisible() && c->isEnabled() && c->editable()) values << c;
    for (const QPointer<XTextControl>& c : values) {
      if (!c || !c->isVisible()) continue;
      c->openPopupTextEditor();
      QApplication::processEvents();
      QWidget* editor = QApplication::focusWidget();
      const QString name = where + QLatin1String(": ") + describe(c);
      if (!qobject_cast<QLineEdit*>(editor) || editor->window() == c->window()) {
        out << name + QLatin1String(" opens no editor");
        continue;
      }
      out << typeInto(editor, name + QLatin1String(" editor"));
      if (QWidget* still = QApplication::focusWidget()) QTest::keyClick(still, Qt::Key_Escape);
      QApplication::processEvents();
    }
    for (const QPointer<QAbstractItemView>& v : tables) {
      QAbstractItemModel* m = v ? v->model() : nullptr;
      if (!m || m->rowCount() == 0) continue;
      for (int c = 0; c < m->columnCount(); ++c) {
        const QModelIndex index = m->index(0, c);
        if (!v || !(m->flags(index) & Qt::ItemIsEditable)) continue;
        const QString cell = where + QStringLiteral(" %1 cell (0, %2)").arg(describe(v)).arg(c);
        v->setFocus();
        v->setCurrentIndex(index);
        v->edit(index);
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        if (!editor || editor == v || !v->isAncestorOf(editor)) continue;  // a cell that opens no editor
        if (!XKeyboardManager::takesTypedKeys(editor)) {
          out << cell + QLatin1String(": an editor that takes no typing: ") + describe(editor);
          continue;
        }
        out << typeInto(editor, cell);
        // Escape leaves the cell as it was.
        if (QWidget* still = QApplication::focusWidget()) QTest::keyClick(still, Qt::Key_Escape);
        QApplication::processEvents();
      }
    }
    return out;
  }

  // The pages of each tab control the root shows, one after the other.
  QStringList typeIntoEveryTab(QWidget* root, const QString& where) {
    QStringList out;
    QList<QPointer<QWidget>> controls;
    for (QWidget* w : root->findChildren<QWidget*>())
      if (dynamic_cast<XTabControl*>(w) && w->isVisible()) controls << w;
    for (const QPointer<QWidget>& control : controls)
      for (size_t i = 0; control && i < dynamic_cast<XTabControl*>(control.data())->tabItems().size(); ++i) {
        auto* tabs = dynamic_cast<XTabControl*>(control.data());
        tabs->setSelectedItem(tabs->tabItems()[i]);
        QTest::qWait(30);
        out << typeIntoEveryField(root,
                                  where + QLatin1Char(' ') + tabs->objectName() + QStringLiteral(" tab %1").arg(i));
      }
    return out;
  }

  brevtest::TempDir dir;
  brevtest::DriverWithBuses driver;
  int typed = 0;
};

// Closes every dialog that comes up while the main views are typed into.
struct DialogCloser {
  QStringList closed;
  QTimer timer;
  DialogCloser() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->isModal()) {
          closed << d->windowTitle();
          d->reject();
        }
    });
    timer.start(20);
  }
};

TEST_F(FieldTypingTest, EveryFieldOfTheMainViewsAndTheirInfoTabsGetsEveryTypedKey) {
  DialogCloser dialogs;
  const char* names[] = {"Mixer", "Editor", "Audio CD", "Batch Processor"};
  QStringList faults;
  for (int view = 0; view < 4; ++view) {
    show(view);
    activate();
    faults << typeIntoEveryField(wc->window(), QLatin1String(names[view]));
    // The information tabs, where the view has them.
    if (QAbstractButton* info = infoButton()) {
      QTest::mouseClick(info, Qt::LeftButton);
      QTest::qWait(50);
      faults << typeIntoEveryTab(wc->window(), QLatin1String(names[view]) + QLatin1String(" info"));
      QTest::mouseClick(info, Qt::LeftButton);
    }
  }
  EXPECT_GT(typed, 150);
  EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
  EXPECT_FALSE(transportStarted());
}

class FieldTypingOfMenuWindowsTest : public FieldTypingTest {
protected:
  void SetUp() override {
    for (QWidget* w : qApp ? QApplication::allWidgets() : QWidgetList())
      if (auto* menu = qobject_cast<QMenu*>(w)) earlier << menu;
    FieldTypingTest::SetUp();
  }
  QList<QPointer<QMenu>> earlier;
};

TEST_F(FieldTypingOfMenuWindowsTest, EveryFieldOfTheWindowsTheMenusOpenGetsEveryTypedKey) {
  XDocumentController documents;
  XAppDocumentController::install(&documents);
  documents.addDocument(project);
  BrevaneAppDelegate delegate;
  XAppMainMenu::build(wc->window(), delegate, {});
  show(1);
  // The whole file selected and looped, as the sheets of a selection and a loop ask.
  for (const char* step : {"selectAll:", "loopSelection:"}) {
    QAction* chosen = nullptr;
    brevtest::windowItems(earlier);  // validates every menu
    for (QWidget* w : QApplication::allWidgets())
      if (auto* menu = qobject_cast<QMenu*>(w))
        for (QAction* a : menu->actions())
          if (a->objectName() == QLatin1String(step) && a->isEnabled()) chosen = a;
    ASSERT_TRUE(chosen) << step;
    chosen->trigger();
    QApplication::processEvents();
  }
  QStringList faults;
  const int windows = brevtest::visitMenuWindows(
      brevtest::windowItems(earlier), [&] { activate(); },
      [&](QWidget* window, const QString& where) { faults << typeIntoEveryField(window, where); },
      [&](QAction* item) { EXPECT_FALSE(transportStarted()) << brevtest::menuPath(item).toStdString(); });
  // The processing sheets, the effect windows, the preferences, the CD sheets
  // and the export panels among them.
  EXPECT_GT(windows, 40);
  EXPECT_GT(typed, 250);
  EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
}

}  // namespace

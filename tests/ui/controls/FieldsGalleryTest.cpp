/*
 * Lays out buttons, fields, a tab strip, a table and a covered panel in one window, then grabs the
 * window and several of its parts. shoot() saves each picture, loads it again and fails if it is a
 * single flat colour. ThreeTabs feeds the tab strip fixed answers. At the end a time field is
 * clicked so that its editor window can be grabbed too. A fatal assertion in shoot() ends only
 * that call, so the later pictures are still taken.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTest>
#include <QVBoxLayout>

#include "ControlsTestSupport.h"
#include "support/TempDir.h"
#include "ui/controls/XBackSquareView.h"
#include "ui/controls/XColoredView.h"
#include "ui/controls/XDisablingView.h"
#include "ui/controls/XTabButton.h"
#include "ui/controls/XTabControl.h"
#include "ui/controls/XTableView.h"
#include "ui/controls/XTextControl.h"
#include "ui/controls/XTextControlEditorWindow.h"
#include "ui/controls/XToggleButton.h"

namespace {

QPixmap lamp(const QColor& c) {
  QPixmap pm(32, 20);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(c);
  p.setPen(c.darker(160));
  p.drawRoundedRect(QRectF(1, 1, 30, 18), 4, 4);
  return pm;
}

// Always reports three tabs with the second selected. The items are made on the first request and
// kept, so the same index gives the same object each time; an index must lie within 0 to 2.
struct ThreeTabs : XTabDataSource {
  std::vector<XTabItemRef> items;
  int64_t tabControlNumberOfTabs(XTabControl*) override { return 3; }
  XTabItemRef tabControlItemAtIndex(XTabControl*, int64_t i) override {
    while (items.size() < 3) items.push_back(std::make_shared<XTabItemViewController>());
    return items[static_cast<size_t>(i)];
  }
  // Titles count from one: index 0 reads \"Take 1\", and the selected index 1 reads \"Take 2\".
  QString tabControlTitleForItem(XTabControl*, int64_t i) override { return QStringLiteral("Take %1").arg(i + 1); }
  int64_t tabControlSelectedItem(XTabControl*) override { return 1; }
  bool tabControlCanCloseItem(XTabControl*, int64_t) override { return true; }
  // Tabs are offered as closable, but the close itself is refused, and the count stays at three.
  bool tabControlCloseItem(XTabControl*, int64_t) override { return false; }
  void tabControlDidChangeSelection(XTabControl*, int64_t) override {}
  bool tabControlCanReorderItem(XTabControl*, int64_t) override { return true; }
  void tabControlDidReorderItems(XTabControl*, const std::vector<XTabItemRef>&) override {}
};

// Saves the picture and checks that it shows something (not one flat colour).
void shoot(QWidget* w, const brevtest::TempDir& dir, const char* name) {
  const QString path = QString::fromStdString(dir.file(name));
  const QPixmap pm = w->grab();
  ASSERT_TRUE(pm.save(path)) << name;
  // Loaded from the file and not taken from the pixmap, so the check covers what was really
  // written.
  const QImage img(path);
  ASSERT_FALSE(img.isNull()) << name;
  bool varied = false;
  // Compares with the top left pixel and stops at the first one that differs.
  for (int y = 0; y < img.height() && !varied; ++y)
    for (int x = 0; x < img.width() && !varied; ++x) varied = img.pixel(x, y) != img.pixel(0, 0);
  EXPECT_TRUE(varied) << name;
  // To look at the pictures: BREV_FIELDS_GALLERY=<folder>.
  if (const char* keep = std::getenv("BREV_FIELDS_GALLERY")) pm.save(QDir(keep).filePath(name));
}

}  // namespace

TEST(FieldsGallery, EachControlDraws) {
  brevtest::app();
  brevtest::TempDir dir;

  QWidget window;
  window.resize(460, 300);
  auto* col = new QVBoxLayout(&window);

  auto* row = new QWidget;
  auto* mute = new XToggleButton(row);
  mute->setGeometry(8, 8, 32, 20);
  mute->setImage(lamp(QColor(90, 90, 90)));
  mute->setAlternateImage(lamp(QColor(60, 60, 60)));
  mute->awakeFromNib();
  mute->setImage2(lamp(QColor(220, 40, 40)));
  mute->setAlternateImage2(lamp(QColor(160, 20, 20)));
  mute->setTitle("M");
  mute->setState(XToggleButton::kOnState);
  auto* play = new XButton("Play", row);
  play->setTitleTextColor(QColor(20, 120, 20));
  play->setGeometry(48, 6, 70, 24);
  auto* field = new XTextControl(row);
  field->setTextControlType(XTextControl::kFloatType);
  field->setDoubleValue(-3.5);
  field->setGeometry(126, 6, 90, 24);
  auto* tab = new XTabButton(row);
  tab->setTitle("Markers");
  tab->setBorderMask(14);
  auto* tabMenu = new QMenu(tab);
  tabMenu->addAction("Close");
  tab->setTabMenu(tabMenu);
  tab->setShowsMenu(true);
  tab->setChecked(true);
  tab->setGeometry(224, 4, 198, 28);
  // The row's children are placed by hand, so it has no layout to ask for height. The lowest
  // child, the tab button, ends at 4 + 28 = 32, which fits in 36.
  row->setMinimumHeight(36);
  col->addWidget(row);

  ThreeTabs tabs;
  auto* strip = new XTabControl;
  strip->setFixedHeight(24);
  col->addWidget(strip);

  QStandardItemModel model(3, 2);
  model.setHorizontalHeaderLabels({"Name", "Length"});
  for (int r = 0; r < 3; ++r) {
    // The model takes ownership of the items it is given.
    model.setItem(r, 0, new QStandardItem(QStringLiteral("Region %1").arg(r + 1)));
    model.setItem(r, 1, new QStandardItem(QStringLiteral("00:00:0%1:000").arg(r + 2)));
  }
  auto* table = new XTableView;
  table->setModel(&model);
  col->addWidget(table);

  auto* panel = new QWidget;
  // Placed by hand as well: the cover ends at 5 + 50 = 55, within the 60.
  panel->setMinimumHeight(60);
  auto* label = new QLabel("behind the veil", panel);
  label->setGeometry(10, 10, 160, 20);
  XBackSquareView::installBackSquareView(panel, QColor(40, 60, 90));
  auto* cover = new XDisablingView(panel);
  cover->setGeometry(200, 5, 200, 50);
  col->addWidget(panel);

  window.show();
  strip->setDataSource(&tabs);
  // Lets the layout and the pending paints settle before the pictures are taken.
  QApplication::processEvents();

  shoot(&window, dir, "fields-window.png");
  shoot(mute, dir, "toggle-on.png");
  shoot(tab, dir, "tab-button.png");
  shoot(table, dir, "table.png");
  shoot(panel, dir, "panels.png");

  // Declared after the window, so it is destroyed first and leaves its parent before the window
  // deletes its remaining children.
  XTextControl time(&window);
  time.setTextControlType(XTextControl::kTimeType);
  time.setTitle("00:01:02:003");
  time.setGeometry(10, 260, 120, 24);
  // A child added to a window already on screen stays hidden until it is shown itself.
  time.show();
  QTest::mouseClick(&time, Qt::LeftButton);
  // Fatal because the next line reads through the editor, which the click is expected to have
  // opened.
  ASSERT_TRUE(time.editor());
  shoot(time.editor()->textControlEditorWindow(), dir, "time-editor.png");
}

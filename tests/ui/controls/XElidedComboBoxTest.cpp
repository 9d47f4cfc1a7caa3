#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QFrame>
#include <QPixmap>
#include <QVBoxLayout>

#include "ControlsTestSupport.h"
#include "ui/controls/XElidedComboBox.h"

namespace {

struct SizeCase {
  const char* name;
  QStringList items;
  bool icon;
  QString placeholder;
  int pointSize;  // 0: the application's font
  QSize iconSize;
};

template <class Box>
void fill(Box& b, const SizeCase& c) {
  QPixmap pix(8, 8);
  pix.fill(Qt::red);
  for (const QString& t : c.items) c.icon ? b.addItem(QIcon(pix), t) : b.addItem(t);
  if (!c.placeholder.isEmpty()) b.setPlaceholderText(c.placeholder);
  if (c.pointSize) {
    QFont f = b.font();
    f.setPointSize(c.pointSize);
    b.setFont(f);
  }
  if (c.iconSize.isValid()) b.setIconSize(c.iconSize);
}

// The pop-up QComboBox keeps as its child frame, once made.
QFrame* popUpOf(QComboBox& b) { return b.findChild<QFrame*>(QString(), Qt::FindDirectChildrenOnly); }

}  // namespace

// It sizes as a combo box asking room for three letters and an icon does,
// whatever its titles: a layout gives it the same room as before.
TEST(XElidedComboBox, AsksTheRoomOfThreeLettersAndAnIconWhateverItsTitles) {
  brevtest::app();
  const SizeCase cases[] = {
      {"empty", {}, false, {}, 0, {}},
      {"short", {"L", "R"}, false, {}, 0, {}},
      {"long", {"system:playback_1", "A much longer bus name than fits"}, false, {}, 0, {}},
      {"icons", {"Output 1", "Output 2"}, true, {}, 0, {}},
      {"placeholder", {}, false, QStringLiteral("Choose a channel of the device"), 0, {}},
      {"large font", {"Main"}, false, {}, 20, {}},
      {"large icons", {"Main"}, true, {}, 0, QSize(40, 40)},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    QComboBox plain;
    plain.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    plain.setMinimumContentsLength(3);
    XElidedComboBox ours;
    fill(plain, c);
    fill(ours, c);
    EXPECT_EQ(ours.sizeHint(), plain.sizeHint());
    EXPECT_EQ(ours.minimumSizeHint(), plain.minimumSizeHint());
    // Laid out side by side in one column, both get the same width.
    QWidget host;
    auto* column = new QVBoxLayout(&host);
    auto* a = new QComboBox;
    a->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    a->setMinimumContentsLength(3);
    auto* b = new XElidedComboBox;
    fill(*a, c);
    fill(*b, c);
    column->addWidget(a, 0, Qt::AlignLeft);
    column->addWidget(b, 0, Qt::AlignLeft);
    host.show();
    EXPECT_EQ(b->size(), a->size());
  }
}

// The pop-up is made when it first opens, and then lists every title with
// the current one chosen.
TEST(XElidedComboBox, MakesItsPopUpWhenFirstOpenedListingEveryTitle) {
  brevtest::app();
  QWidget host;
  auto* column = new QVBoxLayout(&host);
  auto* box = new XElidedComboBox;
  column->addWidget(box);
  box->addItem(QStringLiteral("Main"));
  box->insertSeparator(1);
  for (const char* t : {"Bus 1", "Bus 2", "Bus 3"}) box->addItem(QString::fromLatin1(t));
  box->setCurrentIndex(3);
  host.show();
  ASSERT_EQ(popUpOf(*box), nullptr) << "pop-up made before it was opened";

  box->showPopup();
  ASSERT_NE(popUpOf(*box), nullptr);
  EXPECT_TRUE(box->view()->isVisible());
  QAbstractItemModel* m = box->view()->model();
  ASSERT_EQ(m->rowCount(), 5);
  EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Main"));
  EXPECT_EQ(m->index(4, 0).data().toString(), QStringLiteral("Bus 3"));
  EXPECT_EQ(box->view()->currentIndex().row(), 3);
  box->hidePopup();
  EXPECT_EQ(box->currentText(), QStringLiteral("Bus 2"));
}

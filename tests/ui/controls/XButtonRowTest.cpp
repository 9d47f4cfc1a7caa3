#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPushButton>

#include <memory>

#include "ControlsTestSupport.h"
#include "ui/controls/XButtonRow.h"

namespace {

struct Row {
  std::unique_ptr<XButtonRow> row = std::make_unique<XButtonRow>();
  QList<QPushButton*> buttons;

  Row(const QStringList& titles, int width) {
    for (const QString& t : titles) {
      auto* b = new QPushButton(t, row.get());
      row->rowLayout()->addWidget(b);
      buttons << b;
    }
    row->setFixedSize(width, 30);
    row->show();
    QApplication::processEvents();
  }
};

// The size a row's titles should step down to, measured here without the
// row: the largest half-point step from the row's font at which the titles,
// their frames and the gaps fit the width, never below the floor.
double expectedSize(const Row& r) {
  int frames = std::max(0, int(r.buttons.size()) - 1) * r.row->rowLayout()->spacing();
  for (QPushButton* b : r.buttons) frames += XButtonRow::titleWidth(*b, QString());
  double size = QFontInfo(r.row->font()).pointSizeF();
  auto needs = [&](double s) {
    QFont f = r.row->font();
    f.setPointSizeF(s);
    int sum = frames;
    for (QPushButton* b : r.buttons) sum += QFontMetrics(f).horizontalAdvance(XButtonRow::drawnTitle(b->text()));
    return sum;
  };
  while (size > XButtonRow::kFloorPointSize && needs(size) > r.row->width()) size -= 0.5;
  return size;
}

void expectFitted(const Row& r, const char* what) {
  const double want = expectedSize(r);
  for (QPushButton* b : r.buttons)
    EXPECT_DOUBLE_EQ(b->font().pointSizeF(), want) << what << ": " << b->text().toStdString();
}

}  // namespace

TEST(XButtonRow, TitlesStepDownToTheLargestSizeThatFitsTheWidth) {
  brevtest::app();
  struct Case {
    QStringList titles;
    int width;
  };
  const Case cases[] = {
      {{"On", "Fx", "M", "Mono", "S"}, 400},
      {{"On", "Fx", "M", "Mono", "S"}, 90},
      {{"On", "Fx", "M", "Mono", "S"}, 70},
      {{"L&&R", "A1", "A2", "A3", "A4"}, 80},
      {{"&Edit", "Commands", "Processing"}, 120},
      {{"Commands", "Processing", "Export", "Info"}, 20},  // below the floor
  };
  for (const Case& c : cases) {
    Row r(c.titles, c.width);
    expectFitted(r, qPrintable(c.titles.join(' ') + QStringLiteral(" in %1").arg(c.width)));
  }
}

TEST(XButtonRow, RowsOfTheSameTitlesFitAlikeAndARowFollowsItsNewTitlesAndWidth) {
  brevtest::app();
  const QStringList titles{"On", "Fx", "M", "Mono", "S"};
  Row first(titles, 90);
  Row second(titles, 90);
  expectFitted(first, "first");
  ASSERT_EQ(second.buttons[0]->font().pointSizeF(), first.buttons[0]->font().pointSizeF());

  // A longer title in the same width: the row fits it again, smaller.
  const double before = first.buttons[0]->font().pointSizeF();
  ASSERT_LT(before, QFontInfo(first.row->font()).pointSizeF());
  ASSERT_GT(before, XButtonRow::kFloorPointSize);
  first.buttons[3]->setText(QStringLiteral("Mono Mono"));
  QApplication::processEvents();
  expectFitted(first, "longer title");
  EXPECT_LT(first.buttons[0]->font().pointSizeF(), before);
  // The other row of the old titles keeps its fit.
  EXPECT_DOUBLE_EQ(second.buttons[0]->font().pointSizeF(), before);

  // Wider: back up to the size the titles fit at.
  first.row->setFixedSize(400, 30);
  QApplication::processEvents();
  expectFitted(first, "wider");
  EXPECT_GT(first.buttons[0]->font().pointSizeF(), before);
}

// The kit's faces under the light titles the views give their buttons and
// tabs: grabbed as drawn, the title colour keeps a contrast of at least 4.5:1
// over the face, and a tab is wide enough for its title.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QWidget>

#include "ControlsTestSupport.h"
#include "support/TextContrast.h"
#include "ui/controls/XButton.h"
#include "ui/controls/XTabItemViewController.h"

namespace {

const QColor kLightTitle = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
constexpr double kReadable = 4.5;

// The face beside a centred title: the strip between the side and the text.
QRect faceBeside(const QWidget& w, const QString& text, int inset) {
  const int textWidth = int(std::ceil(QFontMetricsF(w.font()).horizontalAdvance(text)));
  const int right = (w.width() + textWidth) / 2 + 2;
  return QRect(right, w.height() / 3, std::max(1, w.width() - inset - right), std::max(1, w.height() / 3));
}

TEST(ReadableFaces, ALightTitleSitsOnADarkButtonFace) {
  brevtest::app();
  for (const char* title : {"Edit", "Commands", "Processing"}) {
    SCOPED_TRACE(title);
    XButton b(QString::fromLatin1(title));
    b.setTitleTextColor(kLightTitle);
    b.resize(b.sizeHint());
    const QImage shot = b.grab().toImage();
    EXPECT_GE(brevtest::lowestContrast(shot, faceBeside(b, b.text(), 4), kLightTitle), kReadable);
  }
  // A dark title keeps the style's own face.
  XButton plain(QStringLiteral("Plain"));
  plain.setTitleTextColor(QColor(Qt::black));
  EXPECT_EQ(plain.palette().color(QPalette::Button), QPalette().color(QPalette::Button));
}

TEST(ReadableFaces, TabsAreDarkInBothStatesAndAsWideAsTheirTitles) {
  brevtest::app();
  for (bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "selected" : "not selected");
    XTabItemViewController tab;
    tab.itemButton()->setTitleTextColor(kLightTitle);
    tab.setTitle(QStringLiteral("Markers"));
    tab.itemButton()->setChecked(selected);
    tab.itemButton()->setState(selected ? 1 : 0);
    const QImage shot = tab.itemButton()->grab().toImage();
    EXPECT_GE(brevtest::lowestContrast(shot, faceBeside(*tab.itemButton(), tab.title(), 3), kLightTitle), kReadable);
  }
  XTabItemViewController tab;
  EXPECT_EQ(tab.view()->width(), XTabItemViewController::kDefaultWidth);
  tab.setTitle(QStringLiteral("A take with a rather long name of its own.wav"));
  const double text = QFontMetricsF(tab.itemButton()->font()).horizontalAdvance(tab.title());
  EXPECT_GE(tab.itemButton()->width(), text + 2 * XTabItemViewController::kTitleMargin);
  EXPECT_EQ(tab.view()->width(), tab.itemButton()->width());
}

}  // namespace

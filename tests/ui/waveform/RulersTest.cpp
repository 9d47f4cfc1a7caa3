// The time and amplitude rulers drawn offscreen: ticks, labels (the one
// reaching in from the left of a strip), the cycle bar, the channel bands.
#include <QPainter>
#include <cmath>
#include <set>

#include "WaveformTestSupport.h"
#include "core/XUtilities.h"
#include "platform/foundation/SystemLog.h"

using namespace wftest;

namespace {

const QRgb kTick = QColor::fromRgbF(0.85f, 0.85f, 0.85f).rgb();

// Records every label the ruler draws, at its x.
template <class Ruler>
class Recording : public Ruler {
public:
  mutable std::vector<std::pair<double, QString>> drawn;

protected:
  void drawLabel(QPainter& p, const QString& text, double x, double y) const override {
    drawn.emplace_back(x, text);
    Ruler::drawLabel(p, text, x, y);
  }
};

class AskedXs : public XWaveformHRulerDelegate {
public:
  std::vector<float> xs;
  std::optional<QString> waveformHRulerStringAt(XWaveformHRuler*, float x) override {
    xs.push_back(x);
    return QString::number(double(x));
  }
  void waveformHRulerMouseDown(XWaveformHRuler*, QMouseEvent*) override {}
  void waveformHRulerMouseDragged(XWaveformHRuler*, QMouseEvent*) override {}
  void waveformHRulerMouseUp(XWaveformHRuler*, QMouseEvent*) override {}
};

QImage render(QWidget& w, const QRect& region) {
  QImage img(w.size(), QImage::Format_RGB32);
  img.fill(Qt::magenta);
  w.render(&img, region.topLeft(), QRegion(region));
  return img;
}

class Rulers : public WaveformFixture {};

TEST_F(Rulers, TimeRulerTicksAndLabels) {
  Recording<XWaveformHRuler> ruler;
  ruler.resize(250, 20);
  AskedXs asked;
  ruler.setDelegate(&asked);
  const QImage img = render(ruler, ruler.rect());
  const int foot = 20 - 1 - 1;       // y-up row 1
  const int tallOnly = 20 - 1 - 10;  // above the short ticks
  for (int x = 0; x < 250; ++x) {
    const bool tick = x % 10 == 0, tall = x % 100 == 0;
    EXPECT_EQ(img.pixel(x, foot) == kTick, tick) << x;
    EXPECT_EQ(img.pixel(x, tallOnly) == kTick, tall) << x;
  }
  EXPECT_EQ(asked.xs, (std::vector<float>{0, 100, 200}));
  ASSERT_EQ(ruler.drawn.size(), 3u);
  EXPECT_EQ(ruler.drawn[1], std::make_pair(106.0, QString("100")));

  // A strip from 137 to 180: short ticks 140 to 170, and the label of 100 reaching in.
  asked.xs.clear();
  ruler.drawn.clear();
  const QImage strip = render(ruler, QRect(137, 0, 43, 20));
  for (int x = 137; x < 180; ++x) EXPECT_EQ(strip.pixel(x, foot) == kTick, x % 10 == 0) << x;
  EXPECT_EQ(strip.pixel(136, foot), qRgb(255, 0, 255));  // outside: untouched
  EXPECT_EQ(asked.xs, (std::vector<float>{100}));
}

TEST_F(Rulers, TimeRulerLabelsAreTheControllersAnswers) {
  makePane(400, 60);
  auto p = player(sox("tone.wav", "-r 44100 -c 1 -b 16", "100000s sine 300"));
  attach(p);
  controller->doHZoomByFramesPerPixel(441);
  XWaveformHRuler* ruler = controller->waveformHRuler();
  for (int64_t unit : {0, 1, 3}) {
    manager->setXAxisDefaultUnitID(unit);
    Recording<XWaveformHRuler> copy;
    copy.resize(ruler->width(), ruler->height());
    copy.setDelegate(controller.get());
    render(copy, copy.rect());
    ASSERT_GE(copy.drawn.size(), 2u);
    EXPECT_EQ(copy.drawn[1].second.toStdString(), XUtilities::framesToTime(44100, 44100.0, unit)) << unit;
  }
  // Scrolled: the labels are those of the document's columns.
  controller->scrollView()->setOriginX(150);
  EXPECT_EQ(ruler->originX(), 150.0);
}

TEST_F(Rulers, CycleBar) {
  XWaveformHRuler ruler;
  ruler.resize(200, 20);
  ruler.setTimeRulerMustDrawCycle(true);
  const QRgb bar = qRgb(154, 94, 1);
  ruler.setCycle(*makeRef<XAudioSelection>(-1, 40, 0));
  QImage img = render(ruler, ruler.rect());
  for (int x = 0; x < 200; ++x) ASSERT_NE(img.pixel(x, 12), bar);
  ruler.setCycle(*makeRef<XAudioSelection>(-1, 40, 60));
  img = render(ruler, ruler.rect());
  // x 40 to 100, y up 0 to 14 (framed in light grey).
  EXPECT_EQ(img.pixel(70, 20 - 1 - 7), bar);
  EXPECT_EQ(img.pixel(45, 20 - 1 - 3), bar);
  EXPECT_NE(img.pixel(70, 20 - 1 - 16), bar);
  EXPECT_NE(img.pixel(30, 20 - 1 - 7), bar);
  EXPECT_NE(img.pixel(110, 20 - 1 - 7), bar);
  ruler.setTimeRulerMustDrawCycle(false);
  img = render(ruler, ruler.rect());
  EXPECT_NE(img.pixel(70, 20 - 1 - 7), bar);
}

class Bands : public XWaveformVRulerDelegate {
public:
  int64_t channels = 2;
  QStringList answer{"A", "B", "C"};
  int64_t waveformVRulerNumOfChannels() override { return channels; }
  float waveformVRulerVerticalZoomFactor() override { return 1; }
  QStringList waveformVRulerLabelsArray(int64_t) override { return answer; }
};

TEST_F(Rulers, AmplitudeRulerBands) {
  Recording<XWaveformVRuler> ruler;
  ruler.resize(44, 210);
  ruler.bottomOffset = 10;
  Bands bands;
  ruler.setDelegate(&bands);
  QImage img = render(ruler, ruler.rect());
  // Step 25: ticks at 210 (on the top row), 185, ..., 10; 8 points long at even steps, 5 at odd ones.
  for (int i = 0; i <= 8; ++i) {
    const int row = std::min(209, 210 - 25 * i);
    const int dev = 210 - 1 - row;
    EXPECT_EQ(img.pixel(40, dev), kTick) << i;
    EXPECT_EQ(img.pixel(37, dev) == kTick, i % 2 == 0) << i;
  }
  QStringList texts;
  for (auto& d : ruler.drawn) texts << d.second;
  EXPECT_EQ(texts, (QStringList{"A", "B", "C", "B", "A", "B", "C", "B", "A"}));

  // Four channels with 240 points between the offsets: step 15, the half-scale texts are left out.
  ruler.resize(44, 250);
  bands.channels = 4;
  ruler.drawn.clear();
  render(ruler, ruler.rect());
  texts.clear();
  for (auto& d : ruler.drawn) texts << d.second;
  EXPECT_EQ(texts, (QStringList{"A", "C", "A", "C", "A", "C", "A", "C", "A"}));

  // Two texts: the defaults and one error line.
  bands.channels = 1;
  bands.answer = {"x", "y"};
  ruler.drawn.clear();
  SystemLogCapture log;
  render(ruler, ruler.rect());
  texts.clear();
  for (auto& d : ruler.drawn) texts << d.second;
  EXPECT_EQ(texts, (QStringList{"1.0", "0.5", "0.0", "-0.5", "-1.0"}));
  int errors = 0;
  for (auto& l : log.lines()) errors += l.find("ERRROR in [XWaveformVRuler drawRuler]") != std::string::npos;
  EXPECT_EQ(errors, 1);
}

// Each label centred on its tick (the end ones kept inside), signed below
// the zero line, and none over another however short the ruler.
TEST_F(Rulers, AmplitudeLabelsSitOnTheirTicksSignedAndApart) {
  Bands bands;
  bands.answer = {"1.00", "0.50", "0.00"};
  struct Case {
    int64_t channels;
    int height;
    QStringList texts;  // empty: only that none overlaps
  };
  const Case cases[] = {
      {1, 210, {"1.00", "0.50", "0.00", "-0.50", "-1.00"}},
      {2, 210, {"1.00", "0.50", "0.00", "-0.50", "1.00", "0.50", "0.00", "-0.50", "-1.00"}},
  };
  std::vector<Case> table(std::begin(cases), std::end(cases));
  // Every lane height from a thin strip to a tall screen, for the usual
  // channel counts: only that none overlaps.
  for (int64_t channels : {1, 2, 4, 6, 8})
    for (int height : {24, 40, 60, 80, 90, 120, 160, 300, 480, 900}) table.push_back({channels, height, {}});
  for (const Case& c : table) {
    SCOPED_TRACE(std::to_string(c.channels) + " channels, " + std::to_string(c.height) + " high");
    XWaveformVRuler ruler;
    ruler.resize(44, c.height);
    bands.channels = c.channels;
    ruler.setDelegate(&bands);
    const std::vector<XWaveformRuler::Label> labels = ruler.labels();
    ASSERT_GE(labels.size(), c.height >= 40 ? 2u : 1u);
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_GE(labels[i].rect.top(), 0.0) << i;
      EXPECT_LE(labels[i].rect.bottom(), double(c.height)) << i;
      if (i > 0) {
        EXPECT_GE(labels[i].rect.top(), labels[i - 1].rect.bottom()) << i;
      }
    }
    if (c.texts.isEmpty()) continue;
    ASSERT_EQ(int(labels.size()), c.texts.size());
    const double step = double(c.height) / double(4 * c.channels);
    for (size_t i = 0; i < labels.size(); ++i) {
      EXPECT_EQ(labels[i].text, c.texts[int(i)]) << i;
      const double tick = step * double(i);  // from the top
      const bool end = i == 0 || i + 1 == labels.size();
      if (!end) {
        EXPECT_NEAR(labels[i].rect.center().y(), tick, 1.0) << i;
      }
    }
    EXPECT_EQ(labels.front().rect.top(), 0.0);
    EXPECT_EQ(labels.back().rect.bottom(), double(c.height));
  }
}

// Time labels a large font would make overlap are thinned to every second
// (third, ...) tall tick; a scrolled strip keeps the same ones.
TEST_F(Rulers, TimeLabelsNeverOverlap) {
  XWaveformHRuler ruler;
  ruler.resize(1000, 20);
  for (int px : {10, 16, 24}) {
    SCOPED_TRACE(px);
    QFont f = ruler.labelFont();
    f.setPixelSize(px);
    ruler.setLabelFont(f);
    const std::vector<XWaveformRuler::Label> labels = ruler.labelsIn(0, 1000);
    ASSERT_GE(labels.size(), 2u);
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_GT(labels[i].rect.left(), labels[i - 1].rect.right()) << i;
    const double spacing = labels[1].x - labels[0].x;
    EXPECT_EQ(spacing, double(ruler.labelSpacing() * ruler.pixelDistance));
    // A strip from 437 on starts with the label reaching in from the left.
    const std::vector<XWaveformRuler::Label> strip = ruler.labelsIn(437, 100);
    ASSERT_FALSE(strip.empty());
    EXPECT_EQ(std::fmod(strip[0].x - 6, spacing), 0.0);
    EXPECT_LE(strip[0].x - 6, 437.0);
  }
}

TEST_F(Rulers, AmplitudeRulerOfAPaneCountsTheFilesChannels) {
  makePane(300, 200);
  auto quad = player(sox("quad.wav", "-r 44100 -c 4 -b 16", "20000s sine 100 sine 200 sine 300 sine 400"));
  attach(quad);
  Recording<XWaveformVRuler> copy;
  copy.resize(44, 200);
  copy.setDelegate(controller.get());
  render(copy, copy.rect());
  // 16 steps of 12.5 points: only the first and the even-step texts.
  ASSERT_EQ(copy.drawn.size(), 9u);
  EXPECT_EQ(copy.drawn[0].second, "1.00");
  EXPECT_EQ(copy.drawn[1].second, "0.00");
}

}  // namespace

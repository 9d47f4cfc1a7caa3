// Peaks drawn from overviews against libsndfile's frames of sox-made files,
// lanes and separators, the selection per channel code, and the overview
// requests a redraw makes.
#include <QColor>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "WaveformTestSupport.h"
#include "audiofile/XAudioSelection.h"
#include "dsp/XEnvelope.h"
#include "dsp/XEnvelopeStage.h"

using namespace wftest;

namespace {

// At the coarsest zoom used here, 2048 frames per pixel, 200 columns take 409600 frames, exactly
// the length of the sox files, so no column's frame range runs past the end.
constexpr int kWidth = 200;
constexpr int kHeight = 201;  // lanes share the 200 rows below the top strip
// Four distinct colours let one pixel tell waveform from background and selected from unselected.
// They are compared exactly, so a blended pixel matches none of them.
const QRgb kWave = qRgb(0, 255, 0), kWaveSel = qRgb(255, 255, 0), kBack = qRgb(0, 0, 0), kBackSel = qRgb(0, 0, 255);

// Gives each test a 200 x 201 pane with known colours, so a grab can be compared pixel by pixel
// with the frames read from the same file.
class PeakDrawing : public WaveformFixture {
protected:
  void SetUp() override {
    WaveformFixture::SetUp();
    makePane(kWidth, kHeight);
    view->waveformColor = QColor(kWave);
    view->waveformSelectedColor = QColor(kWaveSel);
    view->backgroundColor = QColor(kBack);
    view->backgroundSelectedColor = QColor(kBackSel);
  }
  // Makes the file of one kind and returns its path. A kind that matches none of the first three
  // names gets the four-channel file.
  std::string file(const std::string& kind) {
    const std::string fmt = "-r 44100 -b 16 -c ";
    if (kind == "square") return sox("square.wav", fmt + "1", "409600s square 441 vol 0.5");
    if (kind == "noise") return sox("noise.wav", fmt + "1", "409600s whitenoise vol 0.8");
    if (kind == "stereo") return sox("stereo.wav", fmt + "2", "409600s sine 300 square 700 vol 0.7");
    return sox("quad.wav", fmt + "4", "409600s sine 100 sine 210 square 330 sawtooth 440 vol 0.9");
  }
};

// Rows (y up) of the lane geometry of the view's drawing.
struct Lane {
  double A, B, T, E;
  // The sample is scaled and clamped to the lane before truncation, so a zoomed peak stops at the
  // lane's edge. With one channel and no zoom, 0.5 gives 0.5 * 100 + 100, row 150.
  double row(float v) const { return std::trunc(std::clamp(double(v) * E + A, B, T)); }
};
// Channel 0 is the top lane. For two channels u is 100, so the lanes centre on rows 150 and 50 and
// span 100 to 200 and 0 to 100.
Lane lane(int channels, int i, float yZoom) {
  const double H = kHeight - 1, u = H / channels, A = H - u / 2 - i * u;
  return {A, A - u / 2, A + u / 2, double(yZoom) * u / 2};
}

bool lit(const QImage& img, int x, int row) { return img.pixel(x, kHeight - 1 - row) == kWave; }

// An id above zero is frames per pixel, below zero pixels per frame. The method matters only at id
// 1 and below, where it gives single points (0), joined points (1) or bars from the centre line
// (2).
struct DrawCase {
  const char* file;
  int32_t id;
  int64_t method;
  int vZoomIns;
};

// Works out from the file's own frames which rows each column must light, then checks every inner
// row of every lane. Rows that should stay dark are checked too, except where a joining line may
// pass.
TEST_F(PeakDrawing, LitRowsFollowTheFramesOfEachColumn) {
  const DrawCase cases[] = {{"square", 1, 0, 0},    {"square", 1, 1, 0},   {"square", 1, 2, 0},  {"square", -4, 0, 0},
                            {"square", -4, 1, 0},   {"square", -4, 2, 0},  {"square", 4, 1, 0},  {"square", 64, 0, 0},
                            {"square", 2048, 2, 0}, {"square", 64, 1, 2},  {"stereo", 16, 1, 0}, {"stereo", -2, 2, 0},
                            {"stereo", 1, 0, 0},    {"stereo", 256, 1, 1}, {"quad", 8, 0, 0},    {"quad", 64, 1, 0},
                            {"quad", 2048, 1, 0},   {"quad", -2, 0, 0},    {"noise", 1, 2, 0},   {"noise", 3, 1, 0},
                            {"noise", 16, 0, 1},    {"noise", -4, 2, 0}};
  // Keeps one player and its decoded frames per kind, so cases that share a file don't make and
  // read it again.
  std::map<std::string, std::pair<Ref<XAudioFilePlayer>, Channels>> files;
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " id " + std::to_string(c.id) + " method " + std::to_string(c.method) +
                 " zoom-ins " + std::to_string(c.vZoomIns));
    auto it = files.find(c.file);
    if (it == files.end()) {
      const std::string path = file(c.file);
      it = files.emplace(c.file, std::make_pair(player(path), readChannels(path))).first;
    }
    const Channels& s = it->second.second;
    if (controller->audioTransportUser().get() != it->second.first.get()) attach(it->second.first);
    manager->setWaveformDrawingMethod(c.method);
    // The controller lives on between cases, so the vertical zoom of the previous one is undone
    // before this case's zoom-ins are applied.
    controller->doVFullZoomOut();
    for (int k = 0; k < c.vZoomIns; ++k) controller->doVZoomIn();
    controller->doHZoomByFramesPerPixel(c.id);
    // With the origin at 0, column x starts at frame x * id, which the expectations below rely on.
    controller->scrollView()->setOriginX(0);
    const QImage img = grab();
    const int m = int(s.size());
    for (int i = 0; i < m; ++i) {
      const Lane L = lane(m, i, controller->yZoomFactor());
      const double centre = std::trunc(L.A);
      // Rows shared with a neighbouring lane are left out.
      const int lo = int(std::trunc(L.B)) + 1, hi = int(std::trunc(L.T)) - 1;
      for (int x = 0; x < kWidth; ++x) {
        std::set<int> want;
        bool exact = true;
        if (c.id >= 2) {
          // A column covers id frames and is solid from their lowest to their highest sample. At
          // id 64, column 3 takes frames 192 to 255.
          const auto b = s[i].begin() + x * c.id;
          const auto [mn, mx] = std::minmax_element(b, b + c.id);
          for (double r = L.row(*mn); r <= L.row(*mx); ++r) want.insert(int(r));
        } else if (c.id == 1) {
          const double y = L.row(s[i][x]);
          if (c.method == 0) want.insert(int(y));
          if (c.method == 2)
            for (double r = std::min(y, centre); r <= std::max(y, centre); ++r) want.insert(int(r));
          if (c.method == 1) {
            exact = false;  // the joining line's own pixels
            // With joined points only the frame's own row is certain, and it is tested only if it
            // lies within the rows lo to hi.
            ASSERT_TRUE(y < lo || y > hi || lit(img, x, int(y))) << "column " << x;
          }
        } else {
          // At id -4 the frames stand at columns 0, 4, 8 and so on, column 8 showing frame 2. For
          // methods 0 and 2 the columns between them keep an empty set and must be dark.
          const int per = -c.id;
          if (x % per != 0) {
            if (c.method == 1) continue;  // inside a joining line
          } else {
            const double y = L.row(s[i][x / per]);
            if (c.method == 0 || c.method == 1) want.insert(int(y));
            if (c.method == 2)
              for (double r = std::min(y, centre); r <= std::max(y, centre); ++r) want.insert(int(r));
            if (c.method == 1) exact = false;
          }
        }
        for (int r = lo; r <= hi; ++r) {
          if (want.count(r)) {
            ASSERT_TRUE(lit(img, x, r)) << "column " << x << " lane " << i << " row " << r;
          } else if (exact) {
            ASSERT_FALSE(lit(img, x, r)) << "column " << x << " lane " << i << " row " << r;
          }
        }
      }
    }
  }
}

TEST_F(PeakDrawing, LanesSeparatorsAndSelectionPerChannelCode) {
  const QRgb separator = QColor::fromRgbF(0.85f, 0.85f, 0.85f).rgb(), zero = QColor::fromRgbF(0.4f, 0.4f, 0.4f).rgb();
  auto quad = player(file("quad"));
  attach(quad);
  view->setDrawSourceWaveform(false);
  QImage img = grab();
  // Four lanes of 50.25 rows: separators at three heights, a zero line in each.
  for (int row : {150, 100, 50}) EXPECT_EQ(img.pixel(37, kHeight - 1 - row), separator) << row;
  for (int i = 0; i < 4; ++i) {
    // The zero lines are placed from the full height of 201, unlike lane(), which uses 200. The
    // centres 175.875, 125.625, 75.375 and 25.125 give rows 174, 124, 74 and 24.
    const double c = 201 - 50.25 / 2 - i * 50.25;
    EXPECT_EQ(img.pixel(37, kHeight - 1 - (int(std::trunc(c)) - 1)), zero) << i;
  }
  EXPECT_EQ(img.pixel(37, 0), qRgb(0, 0, 0));  // the top strip

  auto stereo = player(file("stereo"));
  attach(stereo);
  // Without axes no separator or zero line can cover the background pixels sampled below.
  view->setDrawAxes(false);
  controller->doHZoomByFramesPerPixel(100);
  // Columns 50 to 100.
  struct SelCase {
    int32_t code;
    bool lowerSelected, upperSelected;
  };
  // Code 1 selects the second channel, which is the lower lane, code 0 the upper one and -1 both.
  for (const SelCase& c : {SelCase{1, true, false}, SelCase{0, false, true}, SelCase{-1, true, true}}) {
    view->setAudioSelection(*makeRef<XAudioSelection>(c.code, 5000, 5000));
    img = grab();
    // Samples both sides of each edge. Frames 5000 to 9999 at 100 per pixel fill columns 50 to 99,
    // so column 100 must be unselected.
    for (int x : {49, 50, 75, 99, 100}) {
      const bool in = x >= 50 && x < 100;
      EXPECT_EQ(img.pixel(x, kHeight - 1 - 20), in && c.lowerSelected ? kBackSel : kBack) << c.code << " " << x;
      EXPECT_EQ(img.pixel(x, kHeight - 1 - 180), in && c.upperSelected ? kBackSel : kBack) << c.code << " " << x;
    }
  }
  // The waveform takes the selected colour only in the selected channel's lane.
  view->setDrawSourceWaveform(true);
  view->setDrawBackPlane(false);
  view->setAudioSelection(*makeRef<XAudioSelection>(1, 5000, 5000));
  img = grab();
  std::set<QRgb> upper, lower;
  for (int x = 50; x < 100; ++x)
    for (int r = 1; r < 200; ++r) {
      const QRgb p = img.pixel(x, kHeight - 1 - r);
      // At volume 0.7 the peaks reach 35 rows from the lane centres, so the lower wave ends near
      // row 85 and the upper begins near 115. Splitting at row 100 can't mix them.
      if (p == kWave || p == kWaveSel) (r > 100 ? upper : lower).insert(p);
    }
  EXPECT_EQ(upper, std::set<QRgb>{kWave});
  EXPECT_EQ(lower, std::set<QRgb>{kWaveSel});
}

// The view's request counter shows whether a redraw went back to the overview or used the columns
// it already had.
TEST_F(PeakDrawing, RedrawsOfReadColumnsAskNothingAndZoomsAlwaysAsk) {
  auto stereo = player(file("stereo"));
  attach(stereo);
  controller->doHZoomByFramesPerPixel(64);
  grab();
  const int first = view->requests;
  EXPECT_GE(first, 1);
  grab();
  view->repaint(QRect(30, 0, 10, kHeight));
  // Selecting changes colours only, so like the full and partial repaints before it, it must leave
  // the counter as it was.
  view->setAudioSelection(*makeRef<XAudioSelection>(-1, 640, 6400));
  grab();
  EXPECT_EQ(view->requests, first);
  controller->doHZoomByFramesPerPixel(32);
  grab();
  EXPECT_EQ(view->requests, first + 1);
  controller->doHZoomByRatio(2.0f);
  grab();
  EXPECT_EQ(view->requests, first + 2);
}

TEST_F(PeakDrawing, ASelectionChangeRepaintsOnlyTheColumnsBetweenItsEnds) {
  auto stereo = player(file("stereo"));
  attach(stereo);
  controller->doHZoomByFramesPerPixel(100);
  view->setAudioSelection(*makeRef<XAudioSelection>(-1, 5000, 5000));  // columns 50 to 100
  // Lets the paint of the initial selection happen now, so it isn't recorded with the first
  // change.
  QApplication::processEvents();
  struct Change {
    uint64_t start, length;
    int from, to;  // columns repainted, end included
  };
  // Each change starts from the selection left by the one before, so the order matters. The second
  // moves the end from frame 12000 to 11000, columns 120 to 110.
  const Change changes[] = {
      {5000, 7000, 99, 120},   // the end moved right: from the old end's column
      {5000, 6000, 110, 120},  // the end moved left
      {3000, 8000, 30, 50},    // the start moved left
      {4000, 7000, 29, 40},    // the start moved right: from the old start's column - 1
      {1000, 2000, 10, 110},   // both moved
  };
  for (const Change& c : changes) {
    view->painted.clear();
    view->setAudioSelection(*makeRef<XAudioSelection>(-1, c.start, c.length));
    QApplication::processEvents();
    // One paint event per change, even when both ends move.
    ASSERT_EQ(view->painted.size(), 1u) << c.start;
    EXPECT_EQ(view->painted[0].left(), c.from) << c.start;
    EXPECT_EQ(view->painted[0].right(), c.to) << c.start;
    EXPECT_EQ(view->painted[0].height(), kHeight);
  }
  view->painted.clear();
  view->setAudioSelection(*makeRef<XAudioSelection>(-1, 1000, 2000));  // the same again
  QApplication::processEvents();
  EXPECT_TRUE(view->painted.empty());
}

TEST_F(PeakDrawing, ViewsOutliveTheirController) {
  auto stereo = player(file("stereo"));
  attach(stereo);
  // Drops the fixture's reference while the pane stays, so the layout, width change and grab that
  // follow must work without the controller.
  controller = {};
  pane->resize(pane->width() + 100, pane->height());
  pane->layout()->activate();
  QApplication::processEvents();
  view->setFrameWidth(5000);
  grab();
  EXPECT_EQ(view->width(), kWidth + 100);
}

TEST_F(PeakDrawing, TheEnvelopeOnOneChannelChangesOnlyItsLane) {
  const std::string path = file("stereo");
  auto stereo = player(path);
  const Channels s = readChannels(path);
  auto envelope = makeRef<XEnvelope>();
  // A flat gain of 0.5 over the whole file, so the expected rows need no gain per frame.
  envelope->appendEnvelopeStage(makeRef<XEnvelopeStage>(0.5f, 0.5f, 0, uint64_t(s[0].size())));
  stereo->setAmpEnvelope(envelope);
  stereo->setAmpEnvelopeChannelCode(1);
  attach(stereo);
  view->setUseAmpEnvelope(true);
  view->setDrawProcessedWaveform(true);
  // The unscaled waveform would light rows beyond the halved peaks, so only the processed one is
  // drawn.
  view->setDrawSourceWaveform(false);
  controller->doHZoomByFramesPerPixel(64);
  const QImage img = grab();
  for (int i = 0; i < 2; ++i) {
    const Lane L = lane(2, i, 1.0f);
    const float gain = i == 1 ? 0.5f : 1.0f;
    const int lo = int(std::trunc(L.B)) + 1, hi = int(std::trunc(L.T)) - 1;
    for (int x = 0; x < kWidth; ++x) {
      const auto b = s[i].begin() + x * 64;
      const auto [mn, mx] = std::minmax_element(b, b + 64);
      // The gain is applied before the row is taken. In the lower lane a peak of 0.7 becomes 0.35
      // and reaches row 67 instead of about 85.
      const double y1 = L.row(*mn * gain), y2 = L.row(*mx * gain);
      for (int r = lo; r <= hi; ++r)
        ASSERT_EQ(lit(img, x, r), r >= y1 && r <= y2) << "lane " << i << " column " << x << " row " << r;
    }
  }
}

// The curve is antialiased, so its colour (white over green peaks and black)
// shows as red: full near the gain's row, partial on its edges, none elsewhere.
TEST_F(PeakDrawing, TheEnvelopeCurveFollowsTheGainsOfEachColumn) {
  const std::string path = file("stereo");
  auto stereo = player(path);
  constexpr int id = 64;
  // 200 columns of 64 frames make 12800, so the gain climbs from 0.2 at the left edge towards 0.9
  // at the right.
  constexpr uint64_t n = uint64_t(kWidth) * id;  // the ramp spans the view
  constexpr float g0 = 0.2f, g1 = 0.9f;
  auto envelope = makeRef<XEnvelope>();
  envelope->appendEnvelopeStage(makeRef<XEnvelopeStage>(g0, g1, 0));
  envelope->appendEnvelopeStage(makeRef<XEnvelopeStage>(g1, g1, n));  // ends the ramp
  stereo->setAmpEnvelope(envelope);
  attach(stereo);
  view->setUseAmpEnvelope(true);
  view->setDrawProcessedWaveform(true);
  view->setDrawEnvelope(true);
  view->ampEnvelopeColor = Qt::white;
  view->setDrawSourceWaveform(false);
  view->setDrawAxes(false);  // grey, so red too
  controller->doHZoomByFramesPerPixel(id);
  controller->scrollView()->setOriginX(0);
  const QImage img = grab();
  const double half = kHeight / 2.0;
  int partial = 0;
  for (int x = 0; x + 1 < kWidth; ++x) {
    const double g = g0 + (g1 - g0) * double(x * id) / double(n);
    const int row = kHeight - 1 - int(std::trunc(g * half));
    int reddest = 0, at = -1;
    for (int y = 0; y < kHeight; ++y) {
      const int red = qRed(img.pixel(x, y));
      if (red > reddest) {
        reddest = red;
        at = y;
      }
      if (red > 0 && red < 255) ++partial;
      // Green peaks and black background hold no red, so any red belongs to the curve and must lie
      // within two rows of the gain.
      ASSERT_TRUE(red == 0 || std::abs(y - row) <= 2) << "column " << x << " row " << y << " gain row " << row;
    }
    ASSERT_GE(reddest, 128) << "column " << x;
    EXPECT_LE(std::abs(at - row), 1) << "column " << x;
  }
  EXPECT_GT(partial, kWidth / 2);  // edges blended: antialiasing is on
}

// A generator that is no file player is refused, and the view keeps the player it had.
TEST_F(PeakDrawing, OnlyFilePlayersAreAccepted) {
  auto stereo = player(file("stereo"));
  view->setAudioGenerator(stereo);
  auto other = makeRef<XAudioGenerator>(2);
  view->setAudioGenerator(other);
  EXPECT_EQ(view->audioGenerator().get(), stereo.get());
}

}  // namespace

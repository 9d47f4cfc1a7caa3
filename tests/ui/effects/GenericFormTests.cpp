// The generic form of LV2 plug-ins (MDA JX10, x42 Balance) against what
// lv2info lists of their control inputs: one control per port, of the
// port's kind and range; a value dragged or typed reaches the port (read
// back through the host), one set there shows after the listener's look.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "effects/XAUPlugin.h"
#include "effects/XAUPluginEventListener.h"
#include "effects/XAUPluginsManager.h"
#include "effects/XLV2ComponentSource.h"
#include "ui/effects/XAUGenericView.h"
#include "ui/effects/XAUPluginGUI.h"
#include "support/TestApplication.h"

namespace {

QApplication& app() { return brevtest::testApplication("brev-generic-form-test"); }

// One control input port as lv2info prints it.
struct Port {
  // The limits stay 0 when lv2info prints none. The three flags are not exclusive; the test below
  // decides which one counts first.
  std::string name;
  float minimum = 0, maximum = 0;
  bool toggled = false, integer = false, enumeration = false;
  int scalePoints = 0;
};

// A port's facts are spread over many lines, so they gather in one Port that is stored when the
// next port's heading, or the end of the text, shows it to be complete.
std::vector<Port> controlInputs(const std::string& uri) {
  std::string text;
  if (FILE* p = popen(("lv2info '" + uri + "' 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    pclose(p);
  }
  std::vector<Port> out;
  std::istringstream in(text);
  Port port;
  bool control = false, input = false, inPort = false, inScale = false;
  // Keeps only ports that are both control and input. Audio ports and control outputs leave no
  // gap, so an index in the result numbers the control inputs alone, as the form's rows do. At the
  // first heading inPort is still false and nothing is stored.
  auto flush = [&] {
    if (inPort && control && input) out.push_back(port);
    port = Port();
    control = input = inScale = false;
  };
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("\tPort ", 0) == 0) {
      flush();
      inPort = true;
      continue;
    }
    // Skips what precedes the first port, where the plug-in's own name would otherwise be read as
    // a port's.
    if (!inPort) continue;
    auto value = [&line] {
      std::string v = line.substr(line.find(':') + 1);
      v.erase(0, v.find_first_not_of(" \t"));
      return v;
    };
    // Each flag, once set, stays set until the flush, because the classes and properties may stand
    // on different lines.
    control = control || line.find("lv2core#ControlPort") != std::string::npos;
    input = input || line.find("lv2core#InputPort") != std::string::npos;
    port.toggled = port.toggled || line.find("lv2core#toggled") != std::string::npos;
    port.integer = port.integer || line.find("lv2core#integer") != std::string::npos;
    port.enumeration = port.enumeration || line.find("lv2core#enumeration") != std::string::npos;
    // Counting runs from the "Scale Points:" line to the next "Symbol:" line; a line with an
    // equals sign and a quote counts only in between.
    if (line.find("Scale Points:") != std::string::npos)
      inScale = true;
    else if (inScale && line.find(" = \"") != std::string::npos)
      ++port.scalePoints;
    else if (line.find("Symbol:") != std::string::npos)
      inScale = false;
    if (line.find("\tName:") != std::string::npos) port.name = value();
    // std::stof throws when the text does not begin with a number, so an unreadable limit fails
    // the test instead of passing as 0.
    if (line.find("\tMinimum:") != std::string::npos) port.minimum = std::stof(value());
    if (line.find("\tMaximum:") != std::string::npos) port.maximum = std::stof(value());
  }
  // No heading follows the last port, so it is stored here.
  flush();
  return out;
}

struct GenericFormTest : ::testing::Test {
  void SetUp() override {
    app();
    XAUPluginsManager::setComponentSource(std::make_shared<XLV2ComponentSource>());
    manager = XAUPluginsManager::allocDefaultAUPluginsManager();
    ASSERT_EQ(manager->buildPluginList(), 0);
  }
  void TearDown() override {
    XAUPluginsManager::deallocDefaultAUPluginsManager();
    XAUPluginsManager::setComponentSource(nullptr);
  }
  // Looks among the effects first, then among the instruments, so one helper serves both kinds. It
  // returns a value, which rules out ASSERT; a plug-in not found comes back unopened, and the
  // callers check audioUnit() before going on.
  Ref<XAUPlugin> open(const std::string& maker, const std::string& name) {
    Ref<XCAComponent> c = manager->effectByNames(maker, name);
    if (!c) c = manager->synthByNames(maker, name);
    EXPECT_TRUE(c) << name;
    Ref<XAUPlugin> p = makeRef<XAUPlugin>();
    if (c) {
      EXPECT_EQ(p->open(c), 0);
    }
    return p;
  }
  XAUPluginsManager* manager = nullptr;
};

}  // namespace

TEST_F(GenericFormTest, OneControlPerPortOfItsKindAndRangeAsLv2infoListsThem) {
  const struct {
    const char *maker, *name, *uri;
  } plugins[] = {{"David Robillard", "MDA JX10", "http://drobilla.net/plugins/mda/JX10"},
                 {"Robin Gareus", "Stereo Balance Control", "http://gareus.org/oss/lv2/balance"}};
  for (const auto& pl : plugins) {
    Ref<XAUPlugin> plugin = open(pl.maker, pl.name);
    ASSERT_TRUE(plugin->audioUnit()) << pl.name;
    const std::vector<Port> ports = controlInputs(pl.uri);
    ASSERT_FALSE(ports.empty());
    XAUGenericView form(*plugin);
    // Ends the test on a wrong count, since the loop below pairs row i with the i-th control
    // input.
    ASSERT_EQ(form.numOfRows(), ports.size()) << pl.name;
    for (uint32_t i = 0; i < ports.size(); ++i) {
      const Port& want = ports[i];
      QWidget* c = form.control(i);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->accessibleName().toStdString(), want.name);
      // The order of these branches is the rule: toggled before enumeration before integer. A port
      // marked both integer and enumeration must therefore get a combo box, not a spin box.
      if (want.toggled) {
        EXPECT_TRUE(qobject_cast<QCheckBox*>(c)) << want.name;
      } else if (want.enumeration) {
        auto* box = qobject_cast<QComboBox*>(c);
        ASSERT_TRUE(box) << want.name;
        EXPECT_EQ(box->count(), want.scalePoints);
        // Strictly rising, so two entries of equal value fail as well as a wrong order.
        for (int k = 1; k < box->count(); ++k)
          EXPECT_LT(box->itemData(k - 1).toFloat(), box->itemData(k).toFloat()) << "by value";
      } else if (want.integer) {
        auto* box = qobject_cast<QSpinBox*>(c);
        ASSERT_TRUE(box) << want.name;
        EXPECT_EQ(box->minimum(), int(want.minimum));
        EXPECT_EQ(box->maximum(), int(want.maximum));
      } else {
        EXPECT_TRUE(qobject_cast<QSlider*>(c)) << want.name;
        ASSERT_TRUE(form.valueField(i)) << want.name;
        // A slider counts in whole steps, so the port's real limits are compared in the row's info
        // and not on the slider.
        EXPECT_FLOAT_EQ(form.info(i).minimum, want.minimum);
        EXPECT_FLOAT_EQ(form.info(i).maximum, want.maximum);
      }
    }
  }
}

TEST_F(GenericFormTest, ValuesDraggedOrTypedReachThePortAndValuesSetThereShow) {
  Ref<XAUPlugin> balance = open("Robin Gareus", "Stereo Balance Control");
  ASSERT_TRUE(balance->audioUnit());
  XAUPluginGUI* gui = nullptr;
  Ref<XAUPluginGUI> holder = makeRef<XAUPluginGUI>();
  gui = holder.get();
  gui->setAudioUnit(balance.get());
  ASSERT_FALSE(gui->showsOwnUI()) << "offscreen: the generic form";
  XAUGenericView* form = gui->genericView();
  ASSERT_TRUE(form);
  QWidget* view = gui->widget();
  view->show();
  QApplication::processEvents();
  EXPECT_EQ(view->size(), form->size()) << "the container keeps the form's size";

  // Dragging the trim slider (port 0, -20 .. 20 dB) to its right end.
  auto* trim = qobject_cast<QSlider*>(form->control(0));
  ASSERT_TRUE(trim);
  const int y = trim->height() / 2;
  QTest::mousePress(trim, Qt::LeftButton, {}, QPoint(trim->width() / 2, y));
  QTest::mouseMove(trim, QPoint(trim->width() - 1, y));
  QTest::mouseRelease(trim, Qt::LeftButton, {}, QPoint(trim->width() - 1, y));
  // A loose bound, three quarters of the way from -20 to 20, because where the handle ends at the
  // last pixel depends on the style.
  EXPECT_GT(balance->parameterValue(0), 10.0f) << "dragged right";
  EXPECT_NEAR(form->valueField(0)->text().toDouble(), balance->parameterValue(0), 1e-3);

  // Typing balance values: in range, past the port's range (clipped), and
  // not a number (the port's value comes back).
  QLineEdit* typing = form->valueField(3);
  ASSERT_TRUE(typing);
  // The order matters: "7" is clipped to the maximum first, and the two texts after it must then
  // leave that very value, which is why three cases expect the same number.
  for (auto [text, want] : {std::pair{"-0.5", -0.5f}, std::pair{"7", form->info(3).maximum},
                            std::pair{"nan", form->info(3).maximum}, std::pair{"abc", form->info(3).maximum}}) {
    // Selected first so that the typed text replaces the old value instead of being added to it.
    typing->selectAll();
    QTest::keyClicks(typing, text);
    QTest::keyClick(typing, Qt::Key_Return);
    EXPECT_FLOAT_EQ(balance->parameterValue(3), want) << text;
    EXPECT_NEAR(typing->text().toDouble(), want, 1e-3) << text;
  }
  // Saves a picture only when the variable is set; no check depends on it.
  if (const char* dir = std::getenv("BREV_SCREENSHOT_DIR"))
    view->grab().save(QString::fromLocal8Bit(dir) + "/generic-form.png");
  // A check box and a combo box.
  auto* phase = qobject_cast<QCheckBox*>(form->control(1));
  QStyleOptionButton option;
  option.initFrom(phase);
  // The style is asked where the indicator lies, as the widget can be wider than its box and a
  // click at its centre could miss.
  const QRect box = phase->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, phase);
  QTest::mouseClick(phase, Qt::LeftButton, {}, box.center());
  EXPECT_FLOAT_EQ(balance->parameterValue(1), 1.0f);
  auto* mode = qobject_cast<QComboBox*>(form->control(4));
  mode->setCurrentIndex(2);
  // Emitted by hand, because changing the index from code does not send activated().
  emit mode->activated(2);
  EXPECT_FLOAT_EQ(balance->parameterValue(4), 2.0f);

  // Set in the plug-in: shown after the listener's look.
  balance->audioUnit()->setControlValue(5, 640.0f);
  // The click above left this port at 1, so 0 is a real change for the listener to find.
  balance->audioUnit()->setControlValue(1, 0.0f);
  // Polled by hand, so the test needs no waiting; the controls are read only after this look.
  ASSERT_GT(balance->eventListener()->poll(), 0u);
  EXPECT_EQ(qobject_cast<QSpinBox*>(form->control(5))->value(), 640);
  EXPECT_FALSE(qobject_cast<QCheckBox*>(form->control(1))->isChecked());
  balance->close();
}

TEST(GenericFormScale, LogarithmicPortsUseALogScaleWhereTheRangeAllowsOne) {
  LV2ControlInfo log;
  log.minimum = 20.0f;
  log.maximum = 20000.0f;
  log.logarithmic = true;
  // Copied from log with one field changed, so the flag alone accounts for the different value at
  // the middle.
  LV2ControlInfo lin = log;
  lin.logarithmic = false;
  // A logarithmic scale cannot start at zero, so this port is expected to fall back to a linear
  // one in spite of its flag.
  LV2ControlInfo throughZero = log;
  throughZero.minimum = 0.0f;
  // Positions run from 0 to 1000. At 500 the log scale gives 20 times the square root of 1000, or
  // 632.456; the linear one gives 20 + 19980 / 2 = 10010; from zero it is 20000 / 2 = 10000.
  const struct {
    const LV2ControlInfo* info;
    int position;
    float value;
  } cases[] = {{&log, 0, 20.0f},
               {&log, 500, 632.456f},
               {&log, 1000, 20000.0f},
               {&lin, 500, 10010.0f},
               {&throughZero, 500, 10000.0f}};
  for (const auto& c : cases) {
    // The tolerance grows with the value, about 0.002 at 20 and 2 at 20000, while the way back
    // must hit the position exactly.
    EXPECT_NEAR(XAUGenericView::valueForPosition(*c.info, c.position), c.value, c.value * 1e-4);
    EXPECT_EQ(XAUGenericView::positionForValue(*c.info, c.value), c.position);
  }
}

// The driver settings view against a driver opened on a JACK dummy server.

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

#include "core/CXException.h"
#include "engine/gui/XAudioDriverSettingsGUI.h"
#include "platform/foundation/SystemLog.h"
#include "DriverGuiFixture.h"

using brevtest::choose;
using brevtest::entries;

namespace {

// Checks what the settings view offers and what it hands to the driver and the stored settings.
// The environment registered here, during static initialization and so before the tests run,
// starts the JACK server that the fixture needs. Each fixture test loads a view on a driver
// running at 256 frames, chooses entries by keyboard and then applies or stores them. The first
// flag of switchToDevice asks for the switch, the second for storing. A view shows the state found
// when it loads, so tests that change the driver or its settings beforehand load a new one. The
// last test runs with no driver at all.
const auto* const kJackEnvironment = ::testing::AddGlobalTestEnvironment(new brevtest::JackEnvironment);

class DriverSettingsView : public brevtest::DriverGuiTest {
protected:
  void SetUp() override {
    DriverGuiTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns from that function alone, so without
    // this check a view would be loaded with no opened driver behind it.
    if (IsSkipped() || HasFatalFailure()) return;
    load();
  }

  // A fresh view, as the dialog or the preferences window would load it.
  void load() {
    // The new view is built before the assignment destroys the old one. Widget pointers taken from
    // the old view dangle after this, so fetch them again through gui.
    gui = std::make_unique<XAudioDriverSettingsGUI>();
    gui->view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gui->view()));
  }

  // The names expected for the null device, which has no server ports to borrow names from.
  static QStringList stereoNames(bool input) {
    return input ? QStringList{"None", "---", "Input-L", "Input-R"}
                 : QStringList{"None", "---", "Output-L", "Output-R"};
  }
  // The JACK device names its channels after the server's ports they connect to.
  static QStringList jackNames(bool input) {
    return input ? QStringList{"None", "---", "system:capture_1", "system:capture_2"}
                 : QStringList{"None", "---", "system:playback_1", "system:playback_2"};
  }

  // Replaced by each load(); a test may load several times.
  std::unique_ptr<XAudioDriverSettingsGUI> gui;
};

TEST_F(DriverSettingsView, ListsTheJackDeviceAfterSystemAndOffersItsOneRateAndTheSixSizes) {
  for (QComboBox* list : {gui->inputDevice(), gui->outputDevice()}) {
    const QStringList shown = entries(list);
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], "System");
    // System carries the tag -1, while the device entries carry their audio object ID, as checked
    // below.
    EXPECT_EQ(XAudioDriverSettingsGUI::selectedTag(list), -1) << "a default driver chooses System";
    EXPECT_EQ(shown[1], "---");
    const int jackEntry = list->findText(jackTitle);
    ASSERT_GE(jackEntry, 2) << shown.join(", ").toStdString();
    EXPECT_EQ(list->itemData(jackEntry).toLongLong(), jack->audioObjectID());
    EXPECT_TRUE(list->isEnabled());
  }
  // The 2 stands for System and the separator; the rest must be one entry for each device of that
  // direction.
  EXPECT_EQ(gui->inputDevice()->count(), 2 + static_cast<int>(driver->audioInputDeviceList().size()));
  EXPECT_EQ(gui->outputDevice()->count(), 2 + static_cast<int>(driver->audioOutputDeviceList().size()));

  EXPECT_EQ(entries(gui->outputSampleRate()), QStringList{"48000"});
  EXPECT_EQ(gui->outputSampleRate()->currentText(), "48000");
  EXPECT_EQ(XAudioDriverSettingsGUI::selectedTag(gui->outputSampleRate()), 48000);
  EXPECT_TRUE(gui->outputSampleRate()->isEnabled());

  EXPECT_EQ(entries(gui->ioBufferSizes()), (QStringList{"32", "64", "128", "256", "512", "1024"}));
  EXPECT_EQ(gui->ioBufferSizes()->currentText(), "256");
  // With System chosen the view still resolves to a real device, the driver's default output.
  EXPECT_EQ(gui->outputAudioDevice().get(), driver->audioDeviceByID(driver->defaultOutputAudioDeviceID()).get());
}

TEST_F(DriverSettingsView, ChoosesSystemWheneverTheDriverUsesTheDefaultDevicesElseTheDriversDevices) {
  struct Case {
    bool usesDefaults;
    bool onNullDevice;
    const char* expected;  // "jack", "null" or "System"
  } cases[] = {{true, true, "System"}, {true, false, "System"}, {false, true, "null"}, {false, false, "jack"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "defaults " << c.usesDefaults << ", null device " << c.onNullDevice);
    const Ref<XAudioDevice>& device = c.onNullDevice ? nullDevice : jack;
    if (driver->outputAudioDeviceID() != device->audioObjectID()) {
      ASSERT_EQ(driver->switchToDevice(device->audioObjectID(), device->audioObjectID(), 0.0, true), 0);
    }
    // Set after the switch and just before loading, so the view meets this case's value whatever
    // the switch did to the flag.
    XAudioDriver::setAudioDriverUsesDefaultIODevices(c.usesDefaults);
    load();
    const QString expected = QString(c.expected) == "jack"   ? jackTitle
                             : QString(c.expected) == "null" ? nullTitle
                                                             : QStringLiteral("System");
    EXPECT_EQ(gui->inputDevice()->currentText(), expected);
    EXPECT_EQ(gui->outputDevice()->currentText(), expected);
    EXPECT_EQ(gui->outputAudioDevice()->audioObjectID(),
              c.usesDefaults ? driver->defaultOutputAudioDeviceID() : device->audioObjectID());
  }
}

TEST_F(DriverSettingsView, AppliesTheChosenBufferSizeAndStoresItOnlyWhenAsked) {
  choose(gui->ioBufferSizes(), "512");
  // Applies the choice to the running driver without storing it: the driver goes to 512 while the
  // stored default stays at the 256 set by the fixture.
  gui->applyAudioDevices();
  EXPECT_EQ(driver->audioBufferIOSize(), 512u);
  // Asks the server through its command line tool, so a driver that merely remembered 512 would
  // not pass.
  EXPECT_EQ(brevtest::jackBufferSize(), "512") << "the server's period";
  EXPECT_TRUE(driver->isRunning());
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 256u) << "applying alone stored the size";
  EXPECT_EQ(UserDefaults::standard().integerForKey(kXAudioOutputManagerDefaultAudioBufferSize), 256);

  // From here on both flags are set, and the stored size must follow the running one up to 1024
  // and back down to 512.
  choose(gui->ioBufferSizes(), "1024");
  gui->switchToDevice(true, true);
  EXPECT_EQ(driver->audioBufferIOSize(), 1024u);
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 1024u);
  EXPECT_EQ(UserDefaults::standard().integerForKey(kXAudioOutputManagerDefaultAudioBufferSize), 1024);

  choose(gui->ioBufferSizes(), "512");
  gui->switchToDevice(true, true);
  EXPECT_EQ(driver->audioBufferIOSize(), 512u);
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 512u);
  EXPECT_EQ(UserDefaults::standard().integerForKey(kXAudioOutputManagerDefaultAudioBufferSize), 512);
  // The streamed message is evaluated only when the expectation fails, that is when an alert
  // exists, so front() is never called on an empty list.
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front().message;

  load();
  EXPECT_EQ(gui->ioBufferSizes()->currentText(), "512");
}

TEST_F(DriverSettingsView, ASizeTheListDoesNotOfferChoosesNoneAndApplyingKeepsTheRunningSize) {
  // Twice the largest size offered, 1024. The view must show no choice rather than fall back to
  // the nearest entry.
  driver->setAudioBufferIOSize(2048);
  ASSERT_EQ(driver->audioBufferIOSize(), 2048u);
  load();
  EXPECT_EQ(gui->ioBufferSizes()->currentIndex(), -1);
  EXPECT_EQ(gui->ioBufferSizes()->count(), 6);
  // With nothing chosen, the running 2048 is the size that is both kept and stored, and no alert
  // may appear.
  gui->switchToDevice(true, true);
  EXPECT_EQ(driver->audioBufferIOSize(), 2048u);
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 2048u);
  EXPECT_TRUE(alerts.alerts.empty()) << alerts.alerts.front().message;
}

TEST_F(DriverSettingsView, TheSyncBoxChoosesTheEntryOfTheSameTitleInTheOtherList) {
  struct Case {
    bool sync;
    bool fromOutput;     // the list the person chooses in
    const char* choice;  // "System", "null", or a title only that list has
    // For example, {true, true, "null", "null"} moves the output list and expects the input to
    // follow, while {false, true, "null", "jack"} makes the same move with the box off and expects
    // the input to stay on JACK.
    const char* other;   // what the other list then shows; "" for nothing
  } cases[] = {
      {true, true, "System", "System"}, {true, false, "System", "System"}, {true, true, "null", "null"},
      {true, false, "null", "null"},    {true, true, "Line (Out)", ""},    {false, true, "null", "jack"},
      {false, false, "System", "jack"},
  };
  // With the flag off each view starts with both lists on JACK. Otherwise they would start on
  // System, and the System cases would pass without any syncing.
  XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "sync " << c.sync << ", in " << (c.fromOutput ? "output" : "input") << ": "
                                    << c.choice);
    load();
    ASSERT_EQ(gui->inputDevice()->currentText(), jackTitle);
    // A new view starts with the box off, so one press of Space turns it on; the next line checks
    // both states.
    if (c.sync) QTest::keyClick(gui->syncButton(), Qt::Key_Space);
    ASSERT_EQ(gui->syncButton()->isChecked(), c.sync);
    QComboBox* from = c.fromOutput ? gui->outputDevice() : gui->inputDevice();
    QComboBox* other = c.fromOutput ? gui->inputDevice() : gui->outputDevice();
    auto title = [&](const char* t) {
      return QString(t) == "null" ? nullTitle : QString(t) == "jack" ? jackTitle : QString(t);
    };
    // An output-only device's title, which no input entry has.
    if (QString(c.choice).endsWith("(Out)")) from->setItemText(from->findText(nullTitle), c.choice);
    choose(from, title(c.choice));
    if (QString(c.other).isEmpty()) {
      EXPECT_EQ(other->currentIndex(), -1);
      // The one case with an empty expectation chooses in the output list, so the side left
      // without a device is the input, and its channel list must shrink to None.
      EXPECT_EQ(entries(gui->inputChannelListL()), QStringList{"None"}) << "the channel lists were not refreshed";
    } else {
      EXPECT_EQ(other->currentText(), title(c.other));
    }
  }
}

TEST_F(DriverSettingsView, OffersNoneASeparatorAndTheServersPortsOrTheStreamNames) {
  EXPECT_EQ(entries(gui->inputChannelListL()), jackNames(true));
  EXPECT_EQ(entries(gui->inputChannelListR()), jackNames(true));
  EXPECT_EQ(entries(gui->outputChannelListL()), jackNames(false));
  EXPECT_EQ(entries(gui->outputChannelListR()), jackNames(false));
  // Entry 0 is None and entry 1 the separator, so channel n stands at entry n + 2: channels 0 and
  // 1 give entries 2 and 3.
  EXPECT_EQ(gui->outputChannelListL()->currentIndex(), 2) << "preferred pair 0 and 1";
  EXPECT_EQ(gui->outputChannelListR()->currentIndex(), 3);
  EXPECT_EQ(gui->inputChannelListL()->currentIndex(), 2);
  EXPECT_EQ(gui->inputChannelListR()->currentIndex(), 3);

  // For the user's stored device the stored channels are shown; a channel
  // the device does not have shows as "None".
  struct Case {
    int32_t left, right;
    int entryL, entryR;
  } cases[] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {5, -1, 0, 0}, {1, 1, 3, 3}};
  XAudioDriver::setUserOutputDeviceModelUID(jack->modelUID());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << "/" << c.right);
    XAudioDriver::setDefaultAssignedOutputL(c.left);
    XAudioDriver::setDefaultAssignedOutputR(c.right);
    // Refreshes the lists of the same view from the stored values, so no new load is needed here.
    gui->updateIOSettings();
    EXPECT_EQ(gui->outputChannelListL()->currentIndex(), c.entryL);
    EXPECT_EQ(gui->outputChannelListR()->currentIndex(), c.entryR);
    // Only output settings were stored, so the input lists must keep their preferred pair.
    EXPECT_EQ(gui->inputChannelListL()->currentIndex(), 2) << "the input side follows its own device";
  }
}

TEST_F(DriverSettingsView, StoresEveryChoiceWithNoneAsMinusOne) {
  // Makes the new view stand on the JACK device in both lists instead of System, so the flag is
  // stored as false further down.
  XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  load();
  choose(gui->outputChannelListL(), "None");
  // The first port is channel 0, so the right output must store 0 while the left stores -1. The
  // four choices are mixed so that swapped sides or directions would show.
  choose(gui->outputChannelListR(), "system:playback_1");
  choose(gui->inputChannelListL(), "system:capture_2");
  choose(gui->inputChannelListR(), "None");
  // Stores without switching the driver.
  gui->switchToDevice(false, true);

  EXPECT_EQ(XAudioDriver::defaultAssignedOutputL(), -1);
  EXPECT_EQ(XAudioDriver::defaultAssignedOutputR(), 0);
  EXPECT_EQ(XAudioDriver::defaultAssignedInputL(), 1);
  EXPECT_EQ(XAudioDriver::defaultAssignedInputR(), -1);
  EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(), jack->modelUID());
  EXPECT_EQ(XAudioDriver::userInputAudioDeviceModelUID(), jack->modelUID());
  EXPECT_FALSE(XAudioDriver::audioDriverUsesDefaultIODevices());
  EXPECT_EQ(XAudioDriver::defaultSampleRate(), 48000);
  EXPECT_EQ(XAudioDriver::defaultAudioBufferSize(), 256u);

  // The same choices read from UserDefaults, since the checks above go through the driver's static
  // settings and would not prove that the values reached the store.
  UserDefaults& ud = UserDefaults::standard();
  EXPECT_EQ(ud.integerForKey(kXAudioOutputManagerDefaultAssignedOutputL), -1);
  EXPECT_EQ(ud.integerForKey(kXAudioOutputManagerDefaultAssignedOutputR), 0);
  EXPECT_EQ(ud.integerForKey(kXAudioInputManagerDefaultAssignedInputL), 1);
  EXPECT_EQ(ud.integerForKey(kXAudioInputManagerDefaultAssignedInputR), -1);
  EXPECT_EQ(ud.utf8StringForKey(kXAudioDriverOutputDeviceUID), jack->modelUID());
  EXPECT_EQ(ud.utf8StringForKey(kXAudioDriverInputDeviceUID), jack->modelUID());
  EXPECT_FALSE(ud.boolForKey(kXAudioDriverUsesDefaultIODevices));
  EXPECT_EQ(ud.integerForKey(kXAudioDriverDefaultSampleRate), 48000);
  EXPECT_EQ(driver->outputAudioDeviceID(), jack->audioObjectID()) << "storing alone switched";
}

TEST_F(DriverSettingsView, StoresTheSystemDevicesFlagWhenEitherListStandsOnSystem) {
  struct Case {
    bool inputOnSystem, outputOnSystem;
  } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "input System " << c.inputOnSystem << ", output System " << c.outputOnSystem);
    load();
    choose(gui->inputDevice(), c.inputOnSystem ? QStringLiteral("System") : jackTitle);
    choose(gui->outputDevice(), c.outputOnSystem ? QStringLiteral("System") : nullTitle);
    // Nothing is switched here, so the driver stays on JACK and each new view starts from the same
    // devices.
    gui->switchToDevice(false, true);
    EXPECT_EQ(XAudioDriver::audioDriverUsesDefaultIODevices(), c.inputOnSystem || c.outputOnSystem);
    // "System" stores the model of the default device it stands for.
    EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(),
              c.outputOnSystem ? driver->modelUIDByAudioDeviceID(driver->defaultOutputAudioDeviceID())
                               : nullDevice->modelUID());
    // Storing may have raised the flag; cleared so that the next view starts from the driver's
    // devices again.
    XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  }
}

TEST_F(DriverSettingsView, WithoutAnOutputDeviceTheRateListIsASingleDisabledDashAndRateZeroIsPassed) {
  XAudioDriver::setAudioDriverUsesDefaultIODevices(false);
  load();
  // The person picks, with the sync box on, an input device whose title
  // no output entry has: the output list is left with nothing chosen.
  QTest::keyClick(gui->syncButton(), Qt::Key_Space);
  // Changes the entry's text alone. Its data still holds the null device's ID, which is why the
  // null device's model UID is expected to be stored for the input below.
  gui->inputDevice()->setItemText(gui->inputDevice()->findText(nullTitle), "Line (In)");
  choose(gui->inputDevice(), "Line (In)");
  // The checks below rest on this: an output list with no entry chosen, not one standing on
  // System.
  ASSERT_EQ(gui->outputDevice()->currentIndex(), -1);

  EXPECT_EQ(entries(gui->outputSampleRate()), QStringList{"-"});
  EXPECT_FALSE(gui->outputSampleRate()->isEnabled());
  EXPECT_EQ(entries(gui->outputChannelListL()), QStringList{"None"});
  EXPECT_EQ(entries(gui->outputChannelListR()), QStringList{"None"});
  EXPECT_EQ(entries(gui->inputChannelListL()), stereoNames(true)) << "the input side has its device";
  // No entry chosen means no device, unlike System, which resolves to the default output.
  EXPECT_FALSE(gui->outputAudioDevice());

  // A non-zero value first, so that the 0 read back must come from the store call below.
  XAudioDriver::setDefaultSampleRate(44100);
  gui->switchToDevice(false, true);
  EXPECT_EQ(XAudioDriver::defaultSampleRate(), 0);
  EXPECT_EQ(UserDefaults::standard().integerForKey(kXAudioDriverDefaultSampleRate), 0);
  EXPECT_EQ(XAudioDriver::userOutputAudioDeviceModelUID(), "");
  // An output list reduced to None stores -1, as a deliberate choice of None does.
  EXPECT_EQ(XAudioDriver::defaultAssignedOutputL(), -1);
  EXPECT_EQ(XAudioDriver::userInputAudioDeviceModelUID(), nullDevice->modelUID());

  // Choosing a device again brings the rates back.
  choose(gui->outputDevice(), jackTitle);
  EXPECT_EQ(entries(gui->outputSampleRate()), QStringList{"48000"});
  EXPECT_TRUE(gui->outputSampleRate()->isEnabled());
}

TEST(DriverSettingsViewWithoutDriver, ShowsOnlySystemAndNoneAndAppliesNothing) {
  brevtest::guiApp();
  // This test does not use the fixture, so it makes sure itself that no driver instance is left
  // before the view is built.
  XAudioDriver::disposeXAudioDriverStaticInstance();
  // Must exist before the switchToDevice call, whose log line is checked at the end.
  SystemLogCapture log;
  XAudioDriverSettingsGUI gui;
  gui.view();
  EXPECT_EQ(entries(gui.inputDevice()), (QStringList{"System", "---"}));
  EXPECT_EQ(entries(gui.outputDevice()), (QStringList{"System", "---"}));
  EXPECT_EQ(entries(gui.outputChannelListL()), QStringList{"None"});
  EXPECT_EQ(entries(gui.outputSampleRate()), QStringList{"-"});
  EXPECT_FALSE(gui.outputSampleRate()->isEnabled());
  // The buffer sizes are offered even without a driver, unlike the rates, which need an output
  // device.
  EXPECT_EQ(gui.ioBufferSizes()->count(), 6);
  gui.switchToDevice(true, true);
  const auto lines = log.lines();
  // Compares a whole log line, so the method name, the 'nilP' text and the decimal value of
  // kCXErrNilP must all match exactly.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[XAudioDriverSettingsGUI switchToDevice] failed - err:'nilP' - " + std::to_string(kCXErrNilP)),
            lines.end());
}

}  // namespace

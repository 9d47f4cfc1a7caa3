// The client without a MIDI server: lookups, wrong port types, the
// notification procedure, and the four defaults as Python reads them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "midi/XMIDIClient.h"
#include "midi/XMIDIClientDefaults.h"
#include "midi/XMIDIInPort.h"
#include "midi/XMIDISysexPortManager.h"
#include "platform/corefoundation/CfDictionary.h"
#include "platform/corefoundation/CfNumber.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"

namespace {

// Returns only what the command writes to standard output. The exit status is dropped, and a
// command popen cannot start gives an empty string, so a failed script shows up as a mismatch in
// the caller's comparison.
std::string run(const std::string& command) {
  std::string out;
  if (FILE* f = popen(command.c_str(), "r")) {
    char buf[256];
    while (fgets(buf, sizeof buf, f)) out += buf;
    pclose(f);
  }
  return out;
}

}  // namespace

TEST(MIDIClientTests, SignInFailsWithoutAServer) {
  // The process id keeps two runs on one machine from using the same server name.
  const std::string bogus = "brev-none-" + std::to_string(getpid());
  setenv("JACK_DEFAULT_SERVER", bogus.c_str(), 1);
  // Without this, libjack may start a server by itself when none answers. Both variables stay set
  // for the rest of the process.
  setenv("JACK_NO_START_SERVER", "1", 1);
  auto client = makeRef<XMIDIClient>("nobody");
  EXPECT_EQ(client->signInToMIDI(), kMIDIStatusServerStartErr);
  EXPECT_FALSE(client->isSignedToMIDI());
  EXPECT_EQ(client->midiClientRef(), 0u);
  EXPECT_EQ(client->numOfDevices(1), 0u);
  EXPECT_EQ(client->sourceRefByIndex(-1, 1), 0u);
  EXPECT_EQ(client->signOutFromMIDI(), 0);
  // A port made on it has no device and answers 'iErr' for a connection.
  auto port = makeRef<XMIDIInPort>(client, false);
  EXPECT_EQ(port->midiDeviceIndex(), 0);
  EXPECT_EQ(port->openCloseConnection(true), kCXErrIErr);
}

TEST(MIDIClientTests, LookupsWithoutDevices) {
  auto client = makeRef<XMIDIClient>();
  EXPECT_EQ(client->appName(), "XApplication");
  struct Case {
    int32_t index, type;
    const char* name;
  };
  // Index 0 is the "no device" entry and is called "-" for type 1 and type 7 alike; an index past
  // the devices or below 0 gives an empty name.
  const Case names[] = {{0, 1, "-"}, {0, 7, "-"}, {1, 1, ""}, {3, 2, ""}, {1, 9, ""}, {-2, 1, ""}};
  for (const Case& c : names) EXPECT_EQ(client->deviceNameByIndex(c.index, c.type), c.name) << c.index << "," << c.type;
  EXPECT_EQ(client->numOfDevices(3), 0u);
  EXPECT_EQ(client->deviceIndexBy(1, 0), 0);
  EXPECT_EQ(client->deviceIndexBy(1, -1), 0);
  EXPECT_EQ(client->deviceIndexBy(5, 1234), 0);
  EXPECT_EQ(client->midiPortIDByIndex(0, 1), 0);
  EXPECT_EQ(client->midiPortIDByIndex(4, 2), 0);
  EXPECT_EQ(client->midiPortIDByIndex(1, 3), 0);
  EXPECT_EQ(client->MIDIObjectPropertyUniqueID(0), 0);
  EXPECT_EQ(client->MIDIObjectFindByUniqueID(0, nullptr), 0u);
  EXPECT_FALSE(client->isMidiObjByUniqueIDPresent(77));
}

TEST(MIDIClientTests, OnlyAddAndRemovePostTheNotification) {
  auto client = makeRef<XMIDIClient>();
  int posted = 0;
  const uint64_t id = NotificationCenter::defaultCenter().addObserver(this, kMIDIObjectAddRemoveNotification,
                                                                      client.get(), [&](const Notification& n) {
                                                                        ++posted;
                                                                        EXPECT_EQ(n.object.get(), client.get());
                                                                      });
  // In CoreMIDI's numbering 2 is an added object and 3 a removed one. The other three ids, and the
  // null message after the loop, must not post, so six calls give a count of 2.
  for (int32_t messageID : {1, 2, 3, 4, 0}) {
    const MIDINotification n{messageID, sizeof(MIDINotification)};
    XMIDIClient::notifyProc(&n, client.get());
  }
  XMIDIClient::notifyProc(nullptr, client.get());
  // The handler refers to locals of this test, so it has to leave the shared centre before they go
  // out of scope.
  NotificationCenter::defaultCenter().removeObserver(id);
  EXPECT_EQ(posted, 2);
}

TEST(MIDIClientTests, PortIDsAreStableHashesNeverZeroOrMinusOne) {
  EXPECT_EQ(MidiServices::uniqueIDOfPortName("keys:out"), MidiServices::uniqueIDOfPortName("keys:out"));
  EXPECT_NE(MidiServices::uniqueIDOfPortName("keys:out"), MidiServices::uniqueIDOfPortName("keys:out2"));
  // Both values are taken: midiPortIDByIndex answers 0 when there is no port, and -1 is the
  // registered default input port. A hash landing on either would make a real port look absent or
  // unset.
  for (const char* n : {"", "a", "system:midi_capture_1", "RtMidiOut Client:peer"}) {
    const int32_t id = MidiServices::uniqueIDOfPortName(n);
    EXPECT_NE(id, 0);
    EXPECT_NE(id, -1);
  }
}

TEST(MIDIClientTests, DefaultsRegisterLoadAndSaveAsIntegers) {
  auto registered = CfDictionary::make();
  XMIDIClient::registerDefaultSettings(*registered);
  UserDefaults& ud = UserDefaults::standard();
  ud.registerDefaults(*registered);
  // Differs from the registered value, so the -1 read below can only come from
  // loadDefaultSettings.
  XMIDIClient::setDefaultMIDIInPortID(5);
  XMIDIClient::loadDefaultSettings();
  EXPECT_EQ(XMIDIClient::defaultMIDIInPortID(), -1) << "the registered default applies";
  EXPECT_EQ(XMIDIClient::defaultMIDIInChannel(), 0);
  EXPECT_EQ(makeRef<XMIDIClient>()->indexOfDefaultMIDIInPort(), 0);

  XMIDIClient::setDefaultMIDIInChannel(16);
  XMIDIClient::setDefaultMIDIOutChannel(9);
  // One large negative and one large positive id, both within 32 signed bits, show that sign and
  // size survive the property list.
  XMIDIClient::setDefaultMIDIInPortID(-123456789);
  XMIDIClient::setDefaultMIDIOutPortID(2000000000);
  XMIDIClient::saveDefaultSettings();
  ASSERT_TRUE(ud.synchronize());
  const std::string script =
      "import plistlib,sys\n"
      "d=plistlib.load(open(sys.argv[1],'rb'))\n"
      "for k in ['gDefaultMIDIInChannel','gDefaultMIDIOutChannel','gDefaultMIDIInPortID','gDefaultMIDIOutPortID']:\n"
      "  print(k, type(d[k]).__name__, d[k])\n";
  // The script travels inside double quotes in the shell, so its Python strings use single quotes;
  // the path sits in single quotes and must not contain one. The printed type name tells an
  // integer from a real or a string.
  const std::string out = run("/usr/bin/python3 -c \"" + script + "\" '" + ud.filePath().string() + "'");
  EXPECT_EQ(out,
            "gDefaultMIDIInChannel int 16\n"
            "gDefaultMIDIOutChannel int 9\n"
            "gDefaultMIDIInPortID int -123456789\n"
            "gDefaultMIDIOutPortID int 2000000000\n");

  // Changed in memory but not saved: after the reload, 9 must come back from the stored settings,
  // not this 1.
  XMIDIClient::setDefaultMIDIOutChannel(1);
  ud.reloadForTesting();
  XMIDIClient::loadDefaultSettings();
  EXPECT_EQ(XMIDIClient::defaultMIDIOutChannel(), 9);
  EXPECT_EQ(XMIDIClient::defaultMIDIOutPortID(), 2000000000);
}

TEST(MIDIPortManagerTests, PortCodesAndTheSysexManager) {
  auto client = makeRef<XMIDIClient>();
  struct Case {
    int32_t code;
    bool in, out;
  };
  // Code 0 asks for both ports, 1 for the input only, 2 for the output only. With 2 and 3 there is
  // no input port, which is why its use below is guarded.
  const Case cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {3, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto m = makeRef<XMIDIPortManager>(client, c.code, false);
    EXPECT_EQ(static_cast<bool>(m->midiInPort()), c.in);
    EXPECT_EQ(static_cast<bool>(m->midiOutPort()), c.out);
    if (c.in) {
      EXPECT_FALSE(m->MIDIInPort()->useSysex());
    }
  }
  XMIDISysexPortManager::setMIDISysexDefaultInPortID(2);
  auto sysex = makeRef<XMIDISysexPortManager>(client, 0);
  EXPECT_TRUE(sysex->midiInPort()->useSysex());
  EXPECT_TRUE(sysex->midiOutPort()->useSysex());
  EXPECT_EQ(sysex->midiInPort()->midiDeviceIndex(), 0) << "device 2 is not there";
  XMIDISysexPortManager::setXMIDISysexPortManager(sysex);
  EXPECT_EQ(XMIDISysexPortManager::midiSysexPortManager().get(), sysex.get());
  // The manager is shared through static calls, so an empty reference is needed to clear it;
  // otherwise later tests would still find it. The default port set above goes back to 0 for the
  // same reason.
  XMIDISysexPortManager::setXMIDISysexPortManager({});
  EXPECT_FALSE(XMIDISysexPortManager::midiSysexPortManager());
  XMIDISysexPortManager::setMIDISysexDefaultInPortID(0);

  // A copy keeps the client, the system-exclusive use and the channel.
  Ref<XMIDIPort> copy = sysex->midiInPort()->copy();
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->midiPortType(), 1);
  EXPECT_TRUE(copy->useSysex());
  EXPECT_EQ(copy->midiClient().get(), client.get());
  copy->setUseSysex(false);
  EXPECT_FALSE(copy->useSysex());
}

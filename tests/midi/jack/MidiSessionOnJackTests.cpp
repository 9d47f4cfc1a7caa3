// The MIDI session of the process, ended and made again by the last client
// while other threads are inside calls on it. A session freed under a call
// seldom crashes a plain build: a build with -DBREV_SANITIZE=thread reports it.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "midi/jack/MidiJackFixture.h"
#include "platform/coremidi/MidiServices.h"

TEST(MidiSessionOnJack, CallsFromOtherThreadsFindAWholeSessionOrNoneWhileItEndsAndStartsAgain) {
  brevtest::midiApp();
  JackTestServer server(48000, 2048);
  ASSERT_TRUE(server.up()) << "jackd did not start";
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> calls{0};
  std::vector<std::thread> callers;
  for (int t = 0; t < 2; ++t)
    callers.emplace_back([&] {
      while (!stop) {
        MidiServices::numberOfSources();
        std::string name;
        MidiServices::endpointName(MidiServices::destination(0), &name);
        MidiServices::backend();
        MidiServices::droppedMessages();
        calls.fetch_add(1);
      }
    });
  for (int round = 0; round < 25; ++round) {
    MIDIClientRef client = 0;
    ASSERT_EQ(MidiServices::createClient("brev-session-test", nullptr, nullptr, &client), 0) << round;
    // Both callers reach this session before it ends.
    const uint64_t before = calls.load();
    EXPECT_TRUE(brevtest::spinUntil([&] { return calls.load() >= before + 4; })) << round;
    ASSERT_EQ(MidiServices::disposeClient(client), 0) << round;
  }
  stop = true;
  for (std::thread& t : callers) t.join();
  EXPECT_EQ(MidiServices::backend(), MidiBackend::None);
}

// Every test of this program runs with the settings' defaults the program
// registers at start-up.
#include "support/RegisteredDefaults.h"

namespace {
::testing::Environment* const kRegisteredDefaults =
    ::testing::AddGlobalTestEnvironment(new brevtest::RegisteredDefaultsEnvironment);
}  // namespace

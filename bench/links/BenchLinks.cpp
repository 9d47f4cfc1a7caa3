// Every benchmark program gets the links the program's start-up installs for
// the lower layers before its main runs, as the test programs do.
#include "support/LayerLinks.h"

namespace {

const bool kLayerLinksInstalled = (brevtest::installLayerLinks(), true);

}  // namespace

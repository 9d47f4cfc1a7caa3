// Every test program that links the widget library gets the links the
// program's start-up installs for ui, before its tests run.
#include "project/gui/XAudioProjectViewsServices.h"

namespace {

const bool kUiLinksInstalled = (XAudioProjectViewsServices::install(), true);

}  // namespace

/*
 * Decides which service the device and burn code talks to, and names burn states as text.
 */
#include "platform/discrecording/DRService.h"

#include <memory>

#include "platform/discrecording/DRLibburnService.h"
#include "platform/discrecording/DRNotificationCenter.h"

namespace {
DRService* installed = nullptr;
}

DRService::~DRService() = default;

DRService* DRService::current() {
  if (installed) return installed;
  static DRLibburnService libburn;
  return &libburn;
}

DRService* DRService::install(DRService* service) {
  DRService* previous = installed;
  // Only the pointer is kept: the caller owns the service and must keep it alive while it is
  // installed.
  installed = service;
  // Without this the next poll would report the previous service's devices as disappeared.
  DRNotificationCenter::currentRunLoopCenter().reset();
  return previous;
}

const char* DRStatusStateName(DRStatusState s) noexcept {
  switch (s) {
    case DRStatusState::None: return "DRStatusStateNone";
    case DRStatusState::Preparing: return "DRStatusStatePreparing";
    case DRStatusState::TrackWrite: return "DRStatusStateTrackWrite";
    case DRStatusState::Finishing: return "DRStatusStateFinishing";
    case DRStatusState::SessionClose: return "DRStatusStateSessionClose";
    case DRStatusState::Done: return "DRStatusStateDone";
    case DRStatusState::Failed: return "DRStatusStateFailed";
  }
  // Reached only by a value outside the enumerators.
  return "";
}

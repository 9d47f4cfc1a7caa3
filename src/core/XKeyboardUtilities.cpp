/*
 * Translates Qt's modifier bits into the system's flag bits and answers which keys are down by
 * asking the installed source. Every query asks anew, so code that tests several keys of one
 * moment should take keyboardModifiers once and test its bits.
 */
#include "core/XKeyboardUtilities.h"

#include <atomic>

#include <QtCore/qnamespace.h>

namespace {
std::atomic<XKeyboardUtilities::ModifierSource> gSource{nullptr};
}

uint64_t XKeyboardUtilities::modifierFlagsFromQt(int qtModifiers) {
  uint64_t flags = 0;
  if (qtModifiers & Qt::ControlModifier) flags |= kCommandKeyFlag;
  if (qtModifiers & Qt::AltModifier) flags |= kOptionKeyFlag;
  if (qtModifiers & Qt::MetaModifier) flags |= kControlKeyFlag;
  if (qtModifiers & Qt::ShiftModifier) flags |= kShiftKeyFlag;
  return flags;
}

void XKeyboardUtilities::setModifierSource(ModifierSource source) { gSource.store(source); }

uint64_t XKeyboardUtilities::keyboardModifiers() {
  // Loaded once, so that a removal on another thread cannot come between the test and the call.
  ModifierSource s = gSource.load();
  return s ? modifierFlagsFromQt(s()) : 0;
}

bool XKeyboardUtilities::isCtrlKeyPressed() { return keyboardModifiers() & kControlKeyFlag; }
bool XKeyboardUtilities::isAltKeyPressed() { return keyboardModifiers() & kOptionKeyFlag; }
bool XKeyboardUtilities::isCmdKeyPressed() { return keyboardModifiers() & kCommandKeyFlag; }
bool XKeyboardUtilities::isShiftKeyPressed() { return keyboardModifiers() & kShiftKeyFlag; }

/*
 * Holds the one set of dialog slots, built on first use.
 */
#include "cd/layout/XAudioCDLayoutDialogs.h"

XAudioCDLayoutDialogs& XAudioCDLayoutDialogs::shared() {
  static XAudioCDLayoutDialogs dialogs;
  return dialogs;
}

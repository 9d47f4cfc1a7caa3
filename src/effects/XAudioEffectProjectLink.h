#pragma once
// What the effect slots and chains need of the project they belong to,
// installed by the project layer: hiding its plug-in and tool windows while a
// panel is up, its key commands, and the process-wide recovery mode of the
// project being loaded (0 normal, 1 without any plug-in, 2 ask before each
// plug-in).

#include <atomic>
#include <cstdint>

#include "core/XKeyEvent.h"

class XAudioEffectProjectLink {
public:
  virtual ~XAudioEffectProjectLink();
  virtual void hideAllCurrentPluginAndToolWindows(bool hide) = 0;
  // Answers whether the project handled the key.
  virtual bool keyDown(const XKeyEvent& event) = 0;
  // The project's main window, on which panels are attached; null without one.
  virtual const void* projectWindow() const { return nullptr; }

  static XAudioEffectProjectLink* installed() noexcept;
  static XAudioEffectProjectLink* install(XAudioEffectProjectLink* link) noexcept;

  static uint64_t loadInRecoveryMode() noexcept;
  static void setLoadInRecoveryMode(uint64_t mode) noexcept;
};

inline constexpr const char kXAudioProjectDocumentProjectSetDirty[] = "kXAudioProjectDocumentProjectSetDirty";

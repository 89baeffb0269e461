/*
 * Puts the mouse's lighting back to its normal look once no sound effect is on.
 * RestoreNormalLighting holds the sound send gate throughout, sends the colour for the DPI level
 * read from the mouse and an LED mode built from the shared LED settings, then reloads the DPI
 * level from the saved settings under the worker tables lock.
 */
#include "sound/sound_restore.h"

#include <array>
#include <cstdint>
#include <mutex>

#include "device/device_commands.h"
#include "device/download.h"
#include "device/feature_report.h"
#include "device/memory_image.h"
#include "platform/hid_pause.h"
#include "platform/ini_file.h"
#include "profile/dpi_levels.h"
#include "profile/paths.h"
#include "profile/settings.h"
#include "profile/settings_tree.h"
#include "sound/sound_frames.h"
#include "sound/sound_state.h"

namespace {

constexpr int kDpiLevelAddress = 0x18;
constexpr int kDpiLevelReadLength = 8;
constexpr int kNormalEffectLevel = 11;
constexpr int kLedModeValue = 0x4002;

bool IsDpiLevel(int level) { return level >= 0 && level < kDpiLevelCount; }

}  // namespace

int ReadMouseDpiLevel(int fallback) {
  std::array<std::uint8_t, kDpiLevelReadLength> bytes{};
  ReadMemBlock(kDpiLevelAddress, bytes.data(), kDpiLevelReadLength);
  // The mask keeps 0 to 7; a level at or beyond kDpiLevelCount falls back. A byte of 0x0D gives 5.
  const int level = bytes[0] & 7;
  if (IsDpiLevel(level)) return level;
  // An out-of-range fallback gives 0.
  return IsDpiLevel(fallback) ? fallback : 0;
}

bool RestoreNormalLighting() {
  // Nothing is sent while a sound effect is on.
  if (SoundEffectOn()) return false;
  std::lock_guard gate(SoundSendGate());
  HoldSoundFramesLocked();
  const int slot = ReadMouseDpiLevel(g_lastDpiLevel.load());
  g_ledEffectLevel = kNormalEffectLevel;
  SendDpiColor(slot);
  g_cyc7ColEn = CycleColourBits();
  SendLedMode(g_cyc7ColEn.load(), 1, g_ledType.load(), g_ledSpeed.load(), 1, 1, g_ledDirection.load(),
              g_ledEffectLevel.load(), g_ledBright.load(), 0, kLedModeValue);
  hid::PauseMs(2);
  // 5 when the key is absent.
  const int saved = ini::ReadInt(SettingsReadPath(), "ShareData", "DPI_LEVEL", 5);
  {
    std::lock_guard tables(WorkerTablesLock());
    g_dpiLevel = BoundDpiLevels(saved, g_dpiSetEnable).current;
  }
  PulseMemControl();
  return true;
}

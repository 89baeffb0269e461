#include "platform/ini_file.h"
#include "profile/macro_library.h"
#include "profile/paths.h"
#include "profile/save_failures.h"
#include "profile/settings.h"
#include "profile/settings_tree.h"
#include "profile/unusable_settings_folder.h"

namespace {

std::string Numbered(const char* name, int n) {
  std::string key(name);
  key += std::to_string(n);
  return key;
}

void SetProfileSection(const std::string& section) {
  std::lock_guard<std::mutex> guard(g_profileSectionLock);
  g_profileSection = section;
}

// What a save writes, copied from the tables at one moment: the listener reloads a
// profile's tables (and the shared ones) when the mouse switches profile, and a save
// that read them while it did would write a mix of the two.
struct SavedTables {
  ProfileButtonTable<int> keyFunc, leftMac, ledReactEnable, ledReactType;
  std::array<std::array<std::string, kButtonCount>, kProfileCount> shortcutTexts;
  std::array<int, kButtonCount> macCor;
  int dpiLevel;
  std::uint8_t cycleColourMask;
  std::array<std::uint8_t, kDpiLevelCount> dpiSetValue, dpiSetEnable;
  std::array<std::array<int, 3>, kDpiLevelCount> dpiColorLevel;
  std::array<std::array<int, 3>, kUserLedColorCount> userLedColorLevel;
  std::uint8_t ledType, ledSpeed, dpiSpeed, wheelSpeed, usbSpeed;
  std::array<int, kLedTypeSwCount> ledTypeSwEnable;
  int ledFeatureScolor, ledSymmetry, ledDirection, ledBright, fireTime, modeLight, softHardMac;
};

// The seven cycle-colour enables as the bit mask the file and the mouse hold. The
// pages change the enables only, so the mask is made from them at every save (as the
// settings download does) rather than saved as it was last loaded.
std::uint8_t CycleColourMask() {
  unsigned mask = 0;
  for (int k = 0; k < kCycleColorCount; ++k)
    if (g_cycColorEnable[k] != 0) mask |= 1u << k;
  return static_cast<std::uint8_t>(mask);
}

// Copies the tables under WorkerTablesLock (and the key-combination texts under their
// own lock, taken inside it as a load takes it), with what a save sets on the way:
// WHEEL_STATUS and LED_USER_COLER_EN are saved as 0 and 1, and the cycle mask is made
// from the enables.
SavedTables CopyTables() {
  SavedTables t;
  std::lock_guard tables(WorkerTablesLock());
  t.keyFunc = g_keyFunc;
  t.leftMac = g_leftMac;
  t.ledReactEnable = g_ledReactEnable;
  t.ledReactType = g_ledReactType;
  {
    std::lock_guard<std::mutex> texts(g_shortcutTextsLock);
    for (int p = 0; p < kProfileCount; ++p)
      for (int i = 0; i < kButtonCount; ++i) t.shortcutTexts[p][i] = m_shortcutTexts[p][i];
  }
  t.macCor = g_macCor;
  g_wheelStatus = 0;
  t.dpiLevel = g_dpiLevel;
  g_ledUserColerEn = 1;
  g_cyc7ColEn = CycleColourMask();
  t.cycleColourMask = g_cyc7ColEn;
  t.dpiSetValue = g_dpiSetValue;
  t.dpiSetEnable = g_dpiSetEnable;
  t.dpiColorLevel = g_dpiColorLevel;
  t.userLedColorLevel = g_userLedColorLevel;
  t.ledType = g_ledType;
  t.ledTypeSwEnable = g_ledTypeSwEnable;
  t.ledSpeed = g_ledSpeed;
  t.ledFeatureScolor = g_ledFeatureScolor;
  t.ledSymmetry = g_ledSymmetry;
  t.ledDirection = g_ledDirection;
  t.ledBright = g_ledBright;
  t.dpiSpeed = g_dpiSpeed;
  t.wheelSpeed = g_wheelSpeed;
  t.usbSpeed = g_usbSpeed;
  t.fireTime = g_fireTime;
  t.modeLight = g_modeLight;
  t.softHardMac = g_softHardMac;
  return t;
}

std::string ButtonKeyValue(const SavedTables& t, int profile, int button) {
  const int code = t.keyFunc[profile][button];
  if (code != 33) return std::to_string(code);
  return "33," + t.shortcutTexts[profile][button];
}

void AddWrites(ini::Batch& batch, const SavedTables& t, int profile) {
  const std::string section = ProfileSectionName(profile);
  SetProfileSection(section);
  for (int i = 0; i < kButtonCount; ++i) {
    batch.WriteString(section, Numbered("K", i), ButtonKeyValue(t, profile, i));
    batch.WriteInt(section, Numbered("LED_REACT_EN", i), t.ledReactEnable[profile][i]);
    batch.WriteInt(section, "LEFT_MAC" + std::to_string(profile) + std::to_string(i), t.leftMac[profile][i]);
    batch.WriteInt(section, Numbered("MAC_COR", i), t.macCor[i]);
    batch.WriteInt(section, Numbered("LED_REACT_TYPE", i), t.ledReactType[profile][i]);
  }
  batch.WriteString(section, "WHEEL_STATUS", "0");

  const char* const share = "ShareData";
  batch.WriteInt(share, "DPI_LEVEL", t.dpiLevel);
  batch.WriteInt(share, "LED_USER_COLER_EN", 1);
  batch.WriteInt(share, "CYC_7COL_EN", t.cycleColourMask);
  static const char* const kChannels[3] = {"_R", "_G", "_B"};
  for (int j = 0; j < kDpiLevelCount; ++j) {
    batch.WriteInt(share, Numbered("DPI_SET", j), t.dpiSetValue[j]);
    batch.WriteInt(share, Numbered("DPI_SET_EN", j), t.dpiSetEnable[j]);
    for (int c = 0; c < 3; ++c) batch.WriteInt(share, Numbered("DPI", j) + kChannels[c], t.dpiColorLevel[j][c]);
  }
  for (int j = 0; j < kUserLedColorCount; ++j)
    for (int c = 0; c < 3; ++c)
      batch.WriteInt(share, Numbered("LED_USER", j) + kChannels[c], t.userLedColorLevel[j][c]);
  batch.WriteInt(share, "LED_TYPE", t.ledType);
  for (int k = 0; k < kLedTypeSwCount; ++k) batch.WriteInt(share, Numbered("LED_TYPE_SW_EN", k), t.ledTypeSwEnable[k]);
  batch.WriteInt(share, "LED_CYC_TIME", t.ledSpeed);
  batch.WriteInt(share, "LED_FEATURE_SCOLOR", t.ledFeatureScolor);
  batch.WriteInt(share, "LED_FEATURE_SYMMETRY", t.ledSymmetry);
  batch.WriteInt(share, "LED_FEATURE_DIREC", t.ledDirection);
  batch.WriteInt(share, "LED_BRIGHT", t.ledBright);
  batch.WriteInt(share, "LED_CYCTIME", t.ledSpeed);
  batch.WriteInt(share, "DPI_SPEED", t.dpiSpeed);
  batch.WriteInt(share, "WHEEL_SPEED", t.wheelSpeed);
  batch.WriteInt(share, "USB_SPEED", t.usbSpeed);
  batch.WriteInt(share, "FIRE_TIME", t.fireTime);
  batch.WriteInt(share, "MODE_LIGHT", t.modeLight);
  batch.WriteInt(share, "SOFT_HARD_MAC", t.softHardMac);
}

}  // namespace

void AddProfileWrites(ini::Batch& batch, int profile) {
  if (profile < 0 || profile >= kProfileCount) return;
  AddWrites(batch, CopyTables(), profile);
}

bool SaveProfile(const std::string& file, int profile) {
  if (profile < 0 || profile >= kProfileCount) return false;
  ini::Batch batch(file);
  AddProfileWrites(batch, profile);
  return batch.Commit();
}

bool SaveDpiLevel() {
  SetProfileSection(ProfileSectionName(g_currentProfile));
  const std::string notInPlace = PutSettingsFileInPlace();
  const bool saved = notInPlace.empty() && ini::WriteInt(g_configIniPath, "ShareData", "DPI_LEVEL", g_dpiLevel);
  // Every DPI step of the mouse saves: a folder that cannot be written is told once,
  // and a start without a settings folder has told it already.
  static std::atomic<bool> told{false};
  if (!saved && !SettingsReadOnly() && !told.exchange(true)) ReportSaveFailure(g_configIniPath, notInPlace);
  return saved;
}

bool SaveAll() {
  SaveSelectedListMacro();
  if (const std::string notInPlace = PutSettingsFileInPlace(); !notInPlace.empty()) {
    ReportSaveFailure(g_configIniPath, notInPlace);
    return false;
  }
  // CurConfig and the four profiles go into config.ini as one replacement of the file.
  ini::Batch batch(g_configIniPath);
  batch.WriteInt("Init", "CurConfig", g_currentProfile);
  const SavedTables tables = CopyTables();  // the four profiles as they are at one moment
  for (int n = 0; n < kProfileCount; ++n) AddWrites(batch, tables, n);
  return CommitOrReport(batch);  // the save worker drops the result: the user is told here
}

/*
 * Restores every profile from the factory settings folder into config.ini, then makes profile 0
 * current and starts the settings download. Profiles are loaded from the last down to 0, so the
 * last load is of profile 0.
 */
#include "profile/core_hooks.h"
#include "profile/paths.h"
#include "profile/save_failures.h"
#include "profile/settings.h"
#include "profile/settings_tree.h"

bool ResetAllProfiles() {
  const std::string notInPlace = PutSettingsFileInPlace();
  bool saved = notInPlace.empty();
  for (int n = kProfileCount - 1; n >= 0; --n) {
    LoadProfile(FactoryConfigDir(), n, true);
    // SaveProfile is called before the && so that one failed save does not skip the profiles after
    // it.
    if (notInPlace.empty()) saved = SaveProfile(g_configIniPath, n) && saved;
  }
  ReportUnlessSaved(saved, g_configIniPath, notInPlace);
  // The main window repaints only its macro region when the macro page is shown.
  RequestMainRepaint(RepaintArea::MacroRegionOnPage);
  return saved;
}

void RestoreDefaultsAndSync() {
  ShowTipWarning(2);
  ResetAllProfiles();
  g_currentProfile = 0;
  StartSettingsDownload();
  ShowTipWarning(3);
}

/*
 * Builds the reason text for settings the mouse cannot take and, when the tables' image fails the
 * check, replaces config.ini and rereads the device description, current profile and profiles from
 * the replacement.
 */
#include "device/unfit_settings.h"

#include <mutex>

#include "device/settings_image_check.h"
#include "profile/paths.h"
#include "profile/settings.h"
#include "profile/settings_tree.h"

std::string UnfitSettingsReason(const ImageVerdict& verdict) {
  return "holds settings the mouse cannot take (" + verdict.fault + ")";
}

bool RecoverSettingsTheMouseCannotTake() {
  const ImageVerdict verdict = CheckSettingsImage(ImageOfTables());
  // Standing in already, the factory settings have no better ones to give way to.
  if (verdict.Fit() || FactorySettingsStandIn()) return false;
  if (!ReplaceSettingsFile(UnfitSettingsReason(verdict))) return false;
  LoadDeviceDescription();
  // The profile section is updated under g_profileSectionLock, before the profiles themselves are
  // reloaded.
  g_currentProfile = ReadCurrentProfile(SettingsReadPath());
  {
    std::lock_guard guard(g_profileSectionLock);
    g_profileSection = ProfileSectionName(g_currentProfile.load());
  }
  LoadSettingsProfiles(SettingsReadPath());
  return true;
}

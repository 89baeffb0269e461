// Where the skins tree is read and where the settings are written, and the start-up
// care of the settings tree: a per-user copy of the files the program writes, seeded
// from the factory tree, leftovers of a killed save removed, and a config.ini that
// could not be read replaced by the factory settings.
//
// Run from the build folder (a writable skins tree beside the executable), both trees
// are that one folder. Installed, the executable's folder has no skins tree: the
// factory tree is read from the installed data folder and each user's settings live
// in $XDG_CONFIG_HOME/ovk-dovaru/skins.
#pragma once

#include <string>
#include <vector>

struct SettingsTreeLocation {
  std::string skinsDir;     // read: images, layouts, texts, factory data
  std::string settingsDir;  // written: config/, <language>/macro/, <language>/PUBG.dat
};

// appDir: the executable's folder; installedSkins: the factory tree of an installation
// (relative paths are taken from appDir); userConfigHome: the user's configuration folder.
SettingsTreeLocation LocateSettingsTree(const std::string& appDir, const std::string& installedSkins,
                                        const std::string& userConfigHome);
// The trees a start from appDir uses (this build's installed tree, the user's folder).
SettingsTreeLocation LocateSettingsTree(const std::string& appDir);

// Copies into `settings` what the program writes and `settings` lacks: config/config.ini,
// config/constMacro.dat, every language's PUBG.dat, and a language's whole macro/
// folder when the user has none, put in place as a whole (a copy cut short leaves none
// of it, so the next call copies all of it). Nothing of the user's is overwritten or
// deleted. The folders it makes are the user's alone (0700), and so are the files
// (0600); folders that exist keep their modes. Returns false when something could not
// be copied; `uncopied` then receives the files and folders that are missing for it.
bool SeedSettingsTree(const std::string& factory, const std::string& settings,
                      std::vector<std::string>* uncopied = nullptr);

// Puts configReset.ini of the factory tree in place of config.ini, keeping a file that
// is there aside as config.ini.broken-<date>-<time>, and tells the user once, by the
// file's name and `why` ("could not be read"). When they cannot be written there (a
// full disk), the factory settings stand in for config.ini (SettingsReadPath), and the
// one box and standard error say so and why. Returns false when the factory settings
// cannot be read either (the tables then count as unread).
bool ReplaceSettingsFile(const std::string& why);

// Makes sure config.ini holds settings. When it is missing, empty or unreadable, it is
// replaced as ReplaceSettingsFile says. Returns false when no settings can be read (the
// tables then count as unread).
bool RecoverSettingsFile();

// The file the settings are read from: config.ini, or configReset.ini of the factory
// tree while the factory settings stand in for a config.ini that could not be used and
// could not be replaced either: the program shows and uses them, and every save puts
// them in place of config.ini first (PutSettingsFileInPlace).
std::string SettingsReadPath();
// Whether they stand in for config.ini now.
bool FactorySettingsStandIn();

// What a save of config.ini does first: while the factory settings stand in for it,
// they are put in its place (a file there kept aside, as at start), so that the save
// writes into a whole settings file and the settings are read from config.ini again.
// Empty when config.ini may be written, else why not: the save fails for that reason.
std::string PutSettingsFileInPlace();

// The start-up step that sets the paths: locates and seeds the trees, removes stale
// temporary files and recovers config.ini, and arms the settings check of the download.
// A settings tree whose way platform::FolderWriteRefusal refuses is reported once and
// nothing is written into it. What the seed could not copy and a config.ini that could
// not be put in place are said together, in one box; the files missing for it are named
// by the start's loads on standard error only (SetUncopiedSettingsFiles).
void PrepareSettingsTree(const std::string& appDir);

#pragma once
// Where the program's files live: the base folder every file path is built on
// ("%sVantrel.ini" becomes BaseFolder() + "Vantrel.ini"), and the per-user
// configuration folder. Paths always end with '/'. Any thread; no Qt.

#include <string>

namespace vantrel::paths {

// Everything the base-folder rule looks at, so the rule can be applied to a
// made-up situation as well as to the running process.
struct BaseFolderInputs {
  std::string vantrelHome;         // $VANTREL_HOME, empty when unset
  std::string executableFolder;    // with trailing '/', empty when unknown
  bool executableFolderWritable = false;
  std::string xdgConfigHome;       // $XDG_CONFIG_HOME, empty when unset
  std::string userHome;            // $HOME or the password database's home
  bool installedCopy = false;      // the executable sits in an installation's bin/ folder
};

// Where an installation keeps the program's own libraries, relative to the
// folder of the executable. A portable copy keeps them beside the executable.
inline constexpr const char* kInstalledLibraryFolder = "../lib/vantrel/";

// True when executableFolder (with trailing '/') is the bin/ folder of an
// installation: its libraries live in kInstalledLibraryFolder.
bool IsInstalledExecutableFolder(const std::string& executableFolder);

// True when files can be created in folder (access(W_OK); permission bits do
// not bind root, a read-only mount does).
bool IsWritableFolder(const std::string& folder);

// The running process's inputs: environment, /proc/self/exe, and whether the
// executable's folder can be written (access(W_OK)).
BaseFolderInputs CurrentBaseFolderInputs();

// The rule: VANTREL_HOME when set; else the executable's folder when it is
// writable and not an installation's (a portable copy); else the user
// configuration folder (an installed copy: root may write into /usr/bin, but
// the program's files do not belong there). Always ends with '/'.
std::string ResolveBaseFolder(const BaseFolderInputs& inputs);

// $XDG_CONFIG_HOME/vantrel/ (a relative XDG_CONFIG_HOME is ignored, as the
// XDG rules say), by default ~/.config/vantrel/.
std::string ResolveUserConfigFolder(const BaseFolderInputs& inputs);

// The base folder of this process, worked out anew on each call.
std::string BaseFolder();

// The per-user configuration folder of this process (key file and the
// fallback base folder live there).
std::string UserConfigFolder();

// Full path of the running executable; empty when /proc/self/exe cannot be read.
std::string ExecutablePath();

// The executable's folder with a trailing '/'; empty when unknown.
std::string ExecutableFolder();

// Creates folder (and missing parents, each with mode, 0700 by default) when
// it does not exist yet. Returns false when it cannot be created or exists
// as something else than a folder.
bool EnsureFolder(const std::string& folder, unsigned mode = 0700);

// Creates the base folder before the first write into it (the fallback folder
// does not exist on a fresh account). Returns false on failure.
bool EnsureBaseFolder();

}  // namespace vantrel::paths

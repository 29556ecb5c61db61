/*
 * Works out, before connecting, which driver a connection string leads to, and adds the settings
 * its family needs. Profile parses the string and takes its Driver attribute, or else reads the
 * data source's Driver from odbc.ini. It resolves a driver name to its library through
 * odbcinst.ini and classifies the library by file name. Apply then appends each family setting
 * that neither the string nor the data source already gives. HasWideEntryPoints loads the library
 * to see whether it exports its own SQLDriverConnectW.
 */
#include "db/ado/odbc/OdbcDriverProfile.h"

#include <dlfcn.h>
#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>

#include <vector>

#include "db/ado/AsciiCase.h"
#include "db/ado/ConnectionString.h"

namespace ado::odbc {

namespace {

// One keyword a family asks for, with the value Apply appends; the short form is checked as well,
// so a setting given by its abbreviation is not added twice.
struct Setting {
  std::string_view keyword;
  std::string_view shortKeyword;  // the driver's abbreviation, or empty
  std::string_view value;
};

// A plain ASCII case-insensitive substring search: an empty part matches at once, and a part
// longer than text never matches.
bool ContainsNoCase(std::string_view text, std::string_view part) {
  for (size_t i = 0; i + part.size() <= text.size(); ++i) {
    bool equal = true;
    for (size_t k = 0; k < part.size() && equal; ++k) equal = ToLowerAscii(text[i + k]) == ToLowerAscii(part[k]);
    if (equal) return true;
  }
  return false;
}

std::string ProfileString(const std::string& section, const char* key, const char* file) {
  if (section.empty()) return {};
  char buffer[1024] = {};
  // The empty default makes a missing key return length 0, which gives an empty string.
  const int length = SQLGetPrivateProfileString(section.c_str(), key, "", buffer, sizeof buffer, file);
  return length > 0 ? std::string(buffer) : std::string();
}

// The library of a driver given by name (odbcinst.ini) or by path.
std::string DriverLibrary(const std::string& driver) {
  // A slash anywhere means a path, used as it is; otherwise the name is a section of odbcinst.ini,
  // so Driver=PostgreSQL reads that section's Driver key.
  if (driver.find('/') != std::string::npos) return driver;
  return ProfileString(driver, "Driver", "odbcinst.ini");
}

// dlopen finds a bare library name only on the loader's path; the driver
// manager also looks in its own "odbc" folder beside itself.
void* OpenLibrary(const std::string& library) {
  void* handle = dlopen(library.c_str(), RTLD_LAZY | RTLD_LOCAL);
  // The fallback is tried only for a bare name the loader could not find; a path that fails to
  // load stays a failure.
  if (handle != nullptr || library.find('/') != std::string::npos) return handle;
  Dl_info manager{};
  // Finds the file that supplies SQLDriverConnect, which is the loaded driver manager, to learn
  // its folder.
  if (dladdr(reinterpret_cast<void*>(&SQLDriverConnect), &manager) == 0 || manager.dli_fname == nullptr) {
    return nullptr;
  }
  std::string folder = manager.dli_fname;
  // Keeps the folder with its slash: /usr/lib/libodbc.so.2 becomes /usr/lib/, so the second try is
  // /usr/lib/odbc/ followed by the library name.
  folder.erase(folder.rfind('/') + 1);
  return dlopen((folder + "odbc/" + library).c_str(), RTLD_LAZY | RTLD_LOCAL);
}

}  // namespace

OdbcDriverFamily OdbcDriverSettings::FamilyOfLibrary(std::string_view library) {
  const size_t slash = library.rfind('/');
  const std::string_view file = slash == std::string_view::npos ? library : library.substr(slash + 1);
  // Only the file name is matched, so a folder named after another driver cannot mislead it; for
  // example, /opt/x/psqlodbcw.so is PostgreSql.
  if (ContainsNoCase(file, "psqlodbc")) return OdbcDriverFamily::PostgreSql;
  if (ContainsNoCase(file, "sqlite3odbc") || ContainsNoCase(file, "sqliteodbc")) return OdbcDriverFamily::Sqlite;
  if (ContainsNoCase(file, "tdsodbc")) return OdbcDriverFamily::FreeTds;
  if (ContainsNoCase(file, "maodbc")) return OdbcDriverFamily::MariaDb;
  return OdbcDriverFamily::Other;
}

OdbcDriverProfile OdbcDriverSettings::Profile(std::string_view connectionString) {
  OdbcDriverProfile profile;
  try {
    const std::vector<provider::ConnectionAttribute> attributes = provider::ParseConnectionAttributes(connectionString);
    std::string driver;
    // Driver wins when the string gives both it and DSN; the profile's dsn then stays empty, so
    // Apply does not consult odbc.ini.
    if (const std::string* named = provider::FindAttribute(attributes, {"Driver"})) {
      driver = *named;
    } else {
      const std::string* dsn = provider::FindAttribute(attributes, {"DSN"});
      // A missing or empty DSN reads the DEFAULT section, and Apply later checks that same section
      // for settings.
      profile.dsn = dsn != nullptr && !dsn->empty() ? *dsn : "DEFAULT";
      driver = ProfileString(profile.dsn, "Driver", "odbc.ini");
    }
    if (!driver.empty()) profile.library = DriverLibrary(driver);
    // An empty library, as when no driver is found, classifies as Other.
    profile.family = FamilyOfLibrary(profile.library);
  } catch (...) {
    // An unreadable configuration leaves the driver unknown; connecting tells.
  }
  return profile;
}

std::string OdbcDriverSettings::Apply(const std::string& connectionString, const OdbcDriverProfile& profile,
                                      const DsnLookup& dsnSets) {
  static const Setting kPostgreSql[] = {
      {"BoolsAsChar", "B9", "0"},
      {"KeepaliveTime", "D1", "30"},
      {"KeepaliveInterval", "D2", "10"},
      {"UseDeclareFetch", "B6", "1"},
      {"Fetch", "A7", "10000"},
  };
  static const Setting kSqlite[] = {
      {"NoCreat", "", "1"},
  };

  const Setting* begin = nullptr;
  const Setting* end = nullptr;
  // Families without settings get the string back untouched, without even parsing it.
  switch (profile.family) {
    case OdbcDriverFamily::PostgreSql:
      begin = std::begin(kPostgreSql), end = std::end(kPostgreSql);
      break;
    case OdbcDriverFamily::Sqlite:
      begin = std::begin(kSqlite), end = std::end(kSqlite);
      break;
    case OdbcDriverFamily::FreeTds:
    case OdbcDriverFamily::MariaDb:
    case OdbcDriverFamily::Other:
      return connectionString;
  }
  const std::vector<provider::ConnectionAttribute> given = provider::ParseConnectionAttributes(connectionString);
  std::string result = connectionString;
  for (const Setting* setting = begin; setting != end; ++setting) {
    const bool hasShort = !setting->shortKeyword.empty();
    // A setting the caller gave under either keyword is left alone, whatever its value.
    if (provider::FindAttribute(given, {setting->keyword}) != nullptr ||
        (hasShort && provider::FindAttribute(given, {setting->shortKeyword}) != nullptr)) {
      continue;
    }
    // Without a DSN (a Driver= string) or without a lookup, only the string itself is consulted.
    if (!profile.dsn.empty() && dsnSets &&
        (dsnSets(profile.dsn, setting->keyword) || (hasShort && dsnSets(profile.dsn, setting->shortKeyword)))) {
      continue;
    }
    // Keeps attributes separated: DSN=pg becomes DSN=pg;BoolsAsChar=0;, and each later setting
    // follows straight after the last semicolon.
    if (!result.empty() && result.back() != ';') result += ';';
    result += std::string(setting->keyword) + "=" + std::string(setting->value) + ";";
  }
  return result;
}

std::string OdbcDriverSettings::Apply(const std::string& connectionString, const OdbcDriverProfile& profile) {
  return Apply(connectionString, profile, [](std::string_view dsn, std::string_view keyword) {
    // A keyword counts as set when the data source's section holds a non-empty value for it.
    return !ProfileString(std::string(dsn), std::string(keyword).c_str(), "odbc.ini").empty();
  });
}

bool OdbcDriverSettings::AddedServerCursors(const std::string& connectionString, const std::string& settled) {
  const auto declareFetch = [](const std::string& text) {
    // Either keyword counts, so a short B6 in the caller's string also rules the mode out.
    return provider::FindAttribute(provider::ParseConnectionAttributes(text), {"UseDeclareFetch", "B6"}) != nullptr;
  };
  // True only when the settled string has the keyword and the original lacks it; a caller's own
  // UseDeclareFetch=1 gives false.
  return declareFetch(settled) && !declareFetch(connectionString);
}

char OdbcDriverSettings::IdentifierQuote(std::string_view reported) {
  // The size is checked first, so reported[0] is read only from a one-character answer.
  if (reported.size() != 1 || reported[0] == ' ') return '"';
  return reported[0];
}

bool OdbcDriverSettings::HasWideEntryPoints(const std::string& library) {
  // An unknown library, or one that fails to load, is assumed wide, so the wide calls are used.
  if (library.empty()) return true;
  void* handle = OpenLibrary(library);
  if (handle == nullptr) return true;
  const bool wide = ExportsOwnWideCall(handle, "SQLDriverConnect", "SQLDriverConnectW");
  // The handle is needed only for the symbol lookups, so it is closed here.
  dlclose(handle);
  return wide;
}

bool OdbcDriverSettings::ExportsOwnWideCall(void* handle, const char* narrowName, const char* wideName) {
  void* narrow = dlsym(handle, narrowName);
  Dl_info narrowInfo{};
  // Without a resolvable narrow call there is nothing to compare against, so the library counts as
  // wide.
  if (narrow == nullptr || dladdr(narrow, &narrowInfo) == 0) return true;
  void* wideCall = dlsym(handle, wideName);
  Dl_info wideInfo{};
  // dli_fbase is the base address of the object holding a symbol, so a wide symbol found in a
  // dependency has a different base and does not count.
  return wideCall != nullptr && dladdr(wideCall, &wideInfo) != 0 && wideInfo.dli_fbase == narrowInfo.dli_fbase;
}

}  // namespace ado::odbc

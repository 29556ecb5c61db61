#pragma once
// The embedded provider: a SQLite database file through the SQLite C API.

#include <memory>
#include <string>

#include "db/ado/Provider.h"

namespace ado::provider {

// Opens an existing SQLite file for reading and writing. A missing file or a
// file that is not a database throws Error; no file is ever created.
std::unique_ptr<Session> OpenSqliteSession(const std::string& path, long busyTimeoutSeconds);

}  // namespace ado::provider

#pragma once
// The statements the object tree composes around a name from the catalog,
// the name quoted so that it can never change what the statement does:
// brackets for SQL Server-like sessions and Access files, the driver's own
// identifier quote for other ODBC back ends (double quotes on most, ` on
// MariaDB), double quotes for SQLite files (whose bracket form cannot hold a
// closing bracket). Any thread; no Qt.

#include <string>

#include "db/SqlNames.h"

// The quoting of a session of type dbType (eDBType), SQL Server-like or not,
// connected to databaseFile when it is a file session.
sqlnames::QuoteStyle ObjectQuoteStyle(int dbType, bool sqlServerLike, const std::string& databaseFile);

// "SELECT * FROM name"; driverQuote is the session's identifier quote
// (CAdoDatabase::IdentifierQuote), used by the DoubleQuotes style.
std::string SelectAllSql(const std::string& table, sqlnames::QuoteStyle style, char driverQuote);
// "DROP PROCEDURE name".
std::string DropProcedureSql(const std::string& procedure, sqlnames::QuoteStyle style, char driverQuote);
// "sp_helptext 'name'".
std::string HelpTextSql(const std::string& procedure);

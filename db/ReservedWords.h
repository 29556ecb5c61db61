#pragma once
// The two fixed reserved-word tables that every CAdoDatabase copies into its
// hash sets: the words reserved by SQL Server and the words reserved by ODBC.
// Upper case, no duplicates. Constant data, any thread.

#include <span>
#include <string_view>

namespace kormdb {

// The 174 SQL Server reserved words.
std::span<const std::string_view> SqlServerReservedWords();
// The 235 ODBC reserved words.
std::span<const std::string_view> OdbcReservedWords();

}  // namespace kormdb

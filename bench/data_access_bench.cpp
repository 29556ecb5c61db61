// Rows per second of the data access paths over the same 1,000,000 rows of six
// columns (int, bigint, real, short text, 100-byte text, mostly NULL int):
//   session/SQLite   CAdoDatabase::ExecSQL + GetFieldValue by name + ToString
//   direct SQLite    sqlite3_step + sqlite3_column_text
//   ODBC/SQLite      the ODBC provider's cursor over SQLite's ODBC driver
//   session/PG       the same session loop over PostgreSQL through ODBC
//   provider/PG      the ODBC provider's cursor alone (RefillBlock, the text
//                    of each value as the result grid takes it: a string's
//                    own text in place, ToString of anything else)
//   plain ODBC/PG    SQLExecDirect + SQLFetch + SQLGetData(SQL_C_CHAR)
//   bound ODBC/PG    the driver's own block fetch: 500-row arrays of bound
//                    SQL_C_CHAR columns, over the server-side cursor the
//                    provider asks for (UseDeclareFetch=1, Fetch=10000);
//                    each cell's length and first byte are read
//   typed ODBC/PG    the same with the C types the provider binds (64-bit
//                    integers, float, UTF-8 text): the driver's share of it
// Usage: data_access_bench [rows] (default 1000000). PostgreSQL from
// VANTREL_PG_ODBC (scripts/pg-test-server start DIR; source DIR/env); without
// it only the SQLite paths run.

#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchRows.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "db/ado/odbc/OdbcProvider.h"

namespace {

using bench::CreatePg;
using bench::CreateSqlite;
using bench::PlainOdbc;
using bench::Check;

const char* const kColumns[] = {"a", "b", "c", "d", "e", "f"};
const char* const kSelect = "SELECT a, b, c, d, e, f FROM bench_rows ORDER BY a";

struct Timing {
  double seconds = 0;
  double cpuSeconds = 0;  // this process's user and system time: the client and the driver, not the server
  long rows = 0;
  size_t bytes = 0;  // total text length, so the work cannot be optimised away
};

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The sum of the first bytes of the bound cells: the reference reads its values.
volatile unsigned g_boundValueSink = 0;

Timing Time(const std::function<void(Timing&)>& body) {
  Timing t;
  const double cpuStart = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  body(t);
  t.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  t.cpuSeconds = ProcessCpuSeconds() - cpuStart;
  return t;
}

using bench::Fail;

Timing DirectSqlite(const std::string& path) {
  return Time([&](Timing& t) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, kSelect, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      for (int c = 0; c < 6; ++c) {
        const unsigned char* text = sqlite3_column_text(stmt, c);
        if (text) t.bytes += static_cast<size_t>(sqlite3_column_bytes(stmt, c));
      }
      ++t.rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  });
}

// The session loop as the program's result view runs it.
Timing Session(const std::string& connectionString, eDBType type) {
  CAdoDatabase db;
  db.Create();
  if (!db.Connect(connectionString.c_str(), type)) Fail("session connect: " + std::string(db.GetError()));
  return Time([&](Timing& t) {
    RecordsetPtr rs = db.ExecSQL(kSelect);
    if (!rs) Fail("ExecSQL: " + std::string(db.GetError()));
    while (!rs->IsEOF()) {
      for (const char* name : kColumns) t.bytes += db.GetFieldValue(rs, name).ToString().size();
      ++t.rows;
      rs->MoveNext();
    }
  });
}

Timing Provider(const std::string& connectionString) {
  auto session = ado::provider::OpenOdbcSession(connectionString, 30);
  return Time([&](Timing& t) {
    auto cursor = session->Execute(kSelect, 0);
    std::vector<ado::Variant> block;
    size_t got;
    // Refilled as the record set refills its block.
    while ((got = cursor->RefillBlock(block, 256)) > 0) {
      for (const auto& v : block) t.bytes += v.Kind() == ado::VariantKind::String ? v.Text().size() : v.ToString().size();
      t.rows += static_cast<long>(got);
    }
  });
}

Timing PlainOdbcLoop(PlainOdbc& odbc) {
  return Time([&](Timing& t) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS), SQL_HANDLE_STMT, stmt,
          "SQLExecDirect");
    char buffer[256];
    SQLLEN indicator = 0;
    while (SQLFetch(stmt) == SQL_SUCCESS) {
      for (SQLUSMALLINT c = 1; c <= 6; ++c) {
        SQLGetData(stmt, c, SQL_C_CHAR, buffer, sizeof(buffer), &indicator);
        if (indicator > 0) t.bytes += static_cast<size_t>(indicator);
      }
      ++t.rows;
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  });
}

// typed: the columns bound as the provider binds them, not as text.
Timing BoundOdbcLoop(PlainOdbc& odbc, bool typed) {
  constexpr SQLULEN kRows = 500;
  constexpr SQLLEN kCell = 256;
  const SQLSMALLINT typedColumns[6] = {SQL_C_SBIGINT, SQL_C_SBIGINT, SQL_C_FLOAT,
                                       SQL_C_CHAR,    SQL_C_CHAR,    SQL_C_SBIGINT};
  return Time([&](Timing& t) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    SQLAllocHandle(SQL_HANDLE_STMT, odbc.dbc, &stmt);
    std::vector<char> buffers(6 * kRows * kCell);
    std::vector<SQLLEN> indicators(6 * kRows);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(kRows), 0);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(kSelect)), SQL_NTS), SQL_HANDLE_STMT, stmt,
          "SQLExecDirect");
    for (SQLUSMALLINT c = 0; c < 6; ++c) {
      SQLBindCol(stmt, c + 1, typed ? typedColumns[c] : SQL_C_CHAR, buffers.data() + c * kRows * kCell, kCell,
                 indicators.data() + c * kRows);
    }
    SQLRETURN rc;
    unsigned touched = 0;
    while ((rc = SQLFetch(stmt)) == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO) {
      for (SQLULEN r = 0; r < fetched; ++r) {
        for (SQLUSMALLINT c = 0; c < 6; ++c) {
          const SQLLEN indicator = indicators[c * kRows + r];
          if (indicator > 0) {
            t.bytes += static_cast<size_t>(indicator);
            touched += static_cast<unsigned char>(buffers[(c * kRows + r) * kCell]);
          }
        }
      }
      t.rows += static_cast<long>(fetched);
    }
    g_boundValueSink = touched;
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
  });
}

void Print(const char* name, const Timing& t) {
  std::printf("%-16s %9ld rows %8.3f s %12.0f rows/s  (%zu text bytes)  cpu %.3f s\n", name, t.rows, t.seconds,
              t.rows / t.seconds, t.bytes, t.cpuSeconds);
}

long PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::atol(argv[1]) : 1000000;
  const std::string file = (std::filesystem::temp_directory_path() / "vantrel_bench.db").string();
  std::printf("creating %ld rows...\n", rows);
  CreateSqlite(file, rows);

  const Timing direct = DirectSqlite(file);
  Print("direct SQLite", direct);
  const Timing sessionSqlite = Session("Provider=Microsoft.Jet.OLEDB.4.0;Data Source =" + file, DB_ACCESS);
  Print("session/SQLite", sessionSqlite);
  std::printf("  session/SQLite : direct SQLite = %.2fx (target <= 1.5x)\n", sessionSqlite.seconds / direct.seconds);
  const Timing odbcSqlite = Provider("driver={SQLite3};Database=" + file + ";");
  Print("ODBC/SQLite", odbcSqlite);

  if (const char* pg = bench::PgConnectionString("PostgreSQL paths")) {
    PlainOdbc odbc(pg);
    CreatePg(odbc, rows);
    const Timing plain = PlainOdbcLoop(odbc);
    Print("plain ODBC/PG", plain);
    std::string cursorString = pg;
    if (cursorString.back() != ';') cursorString += ';';
    PlainOdbc serverCursor(cursorString + "UseDeclareFetch=1;Fetch=10000;");
    // In turns, the fastest of five each: on a shared machine one pass alone
    // says more about the neighbours than about the code. The processor time
    // of this process (client and driver; the server works for both alike)
    // is kept apart, as the least of the five too: it moves less with the load.
    Timing bound;
    Timing typed;
    Timing provider;
    double boundCpu = 0;
    double typedCpu = 0;
    double providerCpu = 0;
    constexpr int kPasses = 5;
    for (int pass = 0; pass < kPasses; ++pass) {
      const Timing boundPass = BoundOdbcLoop(serverCursor, false);
      Print("bound ODBC/PG", boundPass);
      const Timing typedPass = BoundOdbcLoop(serverCursor, true);
      Print("typed ODBC/PG", typedPass);
      const Timing providerPass = Provider(pg);
      Print("provider/PG", providerPass);
      if (pass == 0 || boundPass.seconds < bound.seconds) bound = boundPass;
      if (pass == 0 || typedPass.seconds < typed.seconds) typed = typedPass;
      if (pass == 0 || providerPass.seconds < provider.seconds) provider = providerPass;
      if (pass == 0 || boundPass.cpuSeconds < boundCpu) boundCpu = boundPass.cpuSeconds;
      if (pass == 0 || typedPass.cpuSeconds < typedCpu) typedCpu = typedPass.cpuSeconds;
      if (pass == 0 || providerPass.cpuSeconds < providerCpu) providerCpu = providerPass.cpuSeconds;
    }
    const Timing sessionPg = Session(pg, DB_ODBC);
    Print("session/PG", sessionPg);
    std::printf("  provider/PG : plain ODBC = %.2fx; provider/PG : bound ODBC = %.2fx (target <= 1.1x); "
                "provider/PG : typed ODBC = %.2fx\n",
                provider.seconds / plain.seconds, provider.seconds / bound.seconds, provider.seconds / typed.seconds);
    std::printf("  processor time: provider/PG : bound ODBC = %.2fx; provider/PG : typed ODBC = %.2fx\n",
                providerCpu / boundCpu, providerCpu / typedCpu);
    std::printf("  session/PG  : plain ODBC = %.2fx (target <= 1.2x)\n", sessionPg.seconds / plain.seconds);
  }
  std::printf("peak RSS %ld MB\n", PeakRssMb());
  std::filesystem::remove(file);
  return 0;
}

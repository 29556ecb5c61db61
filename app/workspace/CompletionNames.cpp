#include "app/workspace/CompletionNames.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include "app/browser/ObjectNames.h"
#include "app/shell/FrameServices.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/CompletionInsertText.h"
#include "db/AdoDatabase.h"
#include "db/ado/Recordset.h"
#include "platform/ui/UiThread.h"

namespace {

QPointer<CCompletionNames>& TheStore() {
  static QPointer<CCompletionNames> store;
  return store;
}

// How often a read that found the session in use tries again.
constexpr int kRetryMs = 250;
// Rows read between two looks at the stop flag.
constexpr int kStopCheckRows = 256;

bool EqualNoCase(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    const auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return i == a.size() && b[i] == '\0';
}

// One statement that lists every column of the database as (table, column)
// rows, or null where the back end has none we can rely on.
const char* AllColumnsSql(kormdb::SqlDialect dialect) {
  switch (dialect) {
    case kormdb::SqlDialect::PostgreSql:
      return "SELECT table_name, column_name FROM information_schema.columns"
             " WHERE table_schema NOT IN ('pg_catalog', 'information_schema')"
             " ORDER BY table_name, ordinal_position";
    case kormdb::SqlDialect::Sqlite:
      return "SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p"
             " WHERE m.type IN ('table', 'view') ORDER BY m.name, p.cid";
    case kormdb::SqlDialect::SqlServer:
      return "SELECT TABLE_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_NAME, ORDINAL_POSITION";
    case kormdb::SqlDialect::MySql:
      return "SELECT TABLE_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA = DATABASE()"
             " ORDER BY TABLE_NAME, ORDINAL_POSITION";
    case kormdb::SqlDialect::Any:
      break;
  }
  return nullptr;
}

// A new, empty set of names. A hundred thousand names take several
// milliseconds to free: when the UI thread lets go of the last holder, they
// are freed on a thread of their own.
std::shared_ptr<CompletionNameSet> NewNameSet() {
  return std::shared_ptr<CompletionNameSet>(new CompletionNameSet, [](CompletionNameSet* names) {
    if (!vantrel::ui::IsUiThread()) {
      delete names;
      return;
    }
    try {
      std::thread([names] { delete names; }).detach();
    } catch (...) {
      delete names;
    }
  });
}

}  // namespace

// One read: what the worker may touch. Shared by the store and the worker,
// so that a worker given up on still owns it.
struct CCompletionNames::Job {
  std::shared_ptr<CAdoDatabase> session;
  kormdb::SqlDialect dialect = kormdb::SqlDialect::Any;
  sqlnames::QuoteStyle style = sqlnames::QuoteStyle::DoubleQuotes;
  std::atomic<bool> stop{false};
  std::shared_ptr<CompletionNameSet> names = NewNameSet();

  CompletionName Name(std::string text) const {
    CompletionName name;
    name.shown = QString::fromStdString(text);
    name.insert = CompletionInsertText(text, dialect, style);
    name.shownUtf8 = std::move(text);
    return name;
  }
};

const std::vector<CompletionName>* CompletionNameSet::ColumnsOf(const QString& table) const {
  if (const auto exact = columns.constFind(table); exact != columns.constEnd()) return &exact.value();
  for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
    if (it.key().compare(table, Qt::CaseInsensitive) == 0) return &it.value();
  }
  return nullptr;
}

CCompletionNames& CCompletionNames::Instance() {
  QPointer<CCompletionNames>& store = TheStore();
  if (!store) store = new CCompletionNames(QCoreApplication::instance());
  return *store;
}

CCompletionNames::CCompletionNames(QObject* parent) : QObject(parent) {}

CCompletionNames::~CCompletionNames() { End(CWorkerThread::Clock::now() + std::chrono::milliseconds(1500)); }

bool CCompletionNames::IsReading() {
  const QPointer<CCompletionNames>& store = TheStore();
  return store && store->m_worker.IsHeld();
}

bool CCompletionNames::EndReading(CWorkerThread::Clock::time_point deadline) {
  const QPointer<CCompletionNames>& store = TheStore();
  return !store || store->End(deadline);
}

bool CCompletionNames::End(CWorkerThread::Clock::time_point deadline) {
  if (!m_worker.IsHeld()) return true;
  const std::shared_ptr<Job> job = std::exchange(m_job, nullptr);
  job->stop = true;
  const std::shared_ptr<CAdoDatabase> session = job->session;
  auto cancelStopped = CWorkerThread::RepeatInBackground([session] { session->Cancel(); }, m_worker.EndedFlag(),
                                                         std::chrono::milliseconds(50), std::chrono::milliseconds(1500));
  if (!m_worker.WaitUntilEnded(deadline)) {
    m_worker.Abandon();
    return false;
  }
  m_worker.Finish();
  // The session's next user must not meet a cancel still under way.
  CWorkerThread::WaitForRepeatStopped(cancelStopped, deadline);
  // Read again once the session is free.
  RetryLater(kRetryMs);
  return true;
}

std::shared_ptr<const CompletionNameSet> CCompletionNames::Names(FrameServices& frame) {
  CAdoDatabase* database = frame.GetDatabase();
  if (database == nullptr || !database->IsConnected()) {
    m_names.reset();
    m_stale = true;
    return nullptr;
  }
  const std::shared_ptr<CAdoDatabase> session = frame.SharedDatabase();
  const std::string title = frame.GetDocument() != nullptr ? frame.GetDocument()->GetTitle() : std::string();
  if (m_session.lock() != session || title != m_title) {
    // Another connection or database: what was read, or is being read, is
    // not its names.
    m_session = session;
    m_title = title;
    m_names.reset();
    m_stale = true;
    if (m_job) m_job->stop = true;
  }
  if (m_stale) Start(frame);
  return m_names;
}

void CCompletionNames::Reread(FrameServices& frame) {
  m_stale = true;
  if (m_job) m_job->stop = true;
  // The names read so far stay until the new ones arrive; the read starts
  // when the list next asks, not now: whoever refreshed the tree may hand
  // the session to another worker right after.
  if (!frame.GetDatabase()->IsConnected()) m_names.reset();
}

void CCompletionNames::Remember(FrameServices& frame) {
  m_frame = &frame;
  m_frameWindow = frame.Window();
}

void CCompletionNames::RetryLater(int milliseconds) {
  if (m_retryPending) return;
  m_retryPending = true;
  QTimer::singleShot(milliseconds, this, [this] {
    m_retryPending = false;
    if (m_frame != nullptr && m_frameWindow) Names(*m_frame);
  });
}

void CCompletionNames::Start(FrameServices& frame) {
  Remember(frame);
  if (m_worker.IsHeld() || frame.IsStopping()) return;
  if (frame.IsBusy() || frame.IsSqlRunHeld()) {
    RetryLater(kRetryMs);
    return;
  }
  CAdoDatabase* database = frame.GetDatabase();
  auto job = std::make_shared<Job>();
  job->session = frame.SharedDatabase();
  job->dialect = frame.IsSqlServerLike() ? kormdb::SqlDialect::SqlServer : database->Dialect();
  job->style = ObjectQuoteStyle(database->DBType(), frame.IsSqlServerLike(), frame.App().Settings().m_database);
  std::weak_ptr<int> alive = m_alive;
  if (!m_worker.Start([job, alive, this] {
        try {
          Read(*job);
        } catch (...) {
          // What was read so far is kept.
        }
        vantrel::ui::PostToUi([job, alive, this] {
          if (alive.lock()) OnReadEnded(job);
        });
      })) {
    return;
  }
  m_job = job;
}

void CCompletionNames::OnReadEnded(const std::shared_ptr<Job>& job) {
  if (job != m_job) return;
  m_worker.Finish();
  m_job.reset();
  if (job->stop.load()) {
    // Cut short for another connection or a newer read: that one starts now.
    if (m_stale) RetryLater(0);
    return;
  }
  m_names = job->names;
  m_stale = false;
  emit NamesArrived();
}

void CCompletionNames::Read(Job& job) {
  CAdoDatabase& session = *job.session;
  CompletionNameSet& names = *job.names;
  RecordsetPtr tables = session.GetTables(nullptr);
  if (!tables) return;
  const long nameField = tables->FieldIndex("TABLE_NAME");
  const long typeField = tables->FieldIndex("TABLE_TYPE");
  while (!tables->IsEOF() && !job.stop.load()) {
    const ado::Variant& name = tables->ValueAt(nameField);
    const ado::Variant& type = tables->ValueAt(typeField);
    if (!name.IsNullOrEmpty() && !type.IsNullOrEmpty()) {
      const std::string typeText = type.ToString();
      if (EqualNoCase(typeText, "TABLE") || EqualNoCase(typeText, "VIEW")) names.tables.push_back(job.Name(name.ToString()));
    }
    if (!tables->MoveNext()) break;
  }
  tables->Close();
  std::sort(names.tables.begin(), names.tables.end(), [](const CompletionName& a, const CompletionName& b) {
    const int order = a.shown.compare(b.shown, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a.shown < b.shown;
  });

  if (const char* sql = AllColumnsSql(job.dialect); sql != nullptr && !job.stop.load()) {
    if (RecordsetPtr columns = session.OpenRecordSet(sql)) {
      std::vector<CompletionName>* current = nullptr;
      QString currentTable;
      int rows = 0;
      while (!columns->IsEOF()) {
        if (++rows % kStopCheckRows == 0 && job.stop.load()) break;
        const ado::Variant& table = columns->ValueAt(0);
        const ado::Variant& column = columns->ValueAt(1);
        if (!table.IsNullOrEmpty() && !column.IsNullOrEmpty()) {
          const QString tableName = QString::fromStdString(table.ToString());
          if (current == nullptr || tableName != currentTable) {
            currentTable = tableName;
            current = &names.columns[tableName];
          }
          current->push_back(job.Name(column.ToString()));
        }
        if (!columns->MoveNext()) break;
      }
      columns->Close();
      return;
    }
  }
  // No one statement for all columns here: table by table.
  for (const CompletionName& table : names.tables) {
    if (job.stop.load()) return;
    RecordsetPtr columns = session.GetColumns(table.shownUtf8.c_str());
    if (!columns) continue;
    std::vector<CompletionName>& list = names.columns[table.shown];
    const long field = columns->FieldIndex("COLUMN_NAME");
    while (!columns->IsEOF()) {
      const ado::Variant& column = columns->ValueAt(field);
      if (!column.IsNullOrEmpty()) list.push_back(job.Name(column.ToString()));
      if (!columns->MoveNext()) break;
    }
    columns->Close();
  }
}

#pragma once
// The names of the connected database that the SQL editor's completion list
// offers: the tables and views, and the columns of each. They are read on a
// worker once per session, connection and database, when the list first asks
// for them, and again after the object tree was refreshed; the window's
// thread only takes the finished set.
//
// The worker holds the window's shared session the way the other workers do:
// it starts only when no run and no other worker uses it, the frame counts it
// as busy meanwhile (IsReading), and anything that needs the session first
// ends it (EndReading): a run the user starts waits only for the statement
// being cancelled. A read cut short starts again on the next request. The
// catalog is read with one query per kind where the back end allows (all
// columns at once on PostgreSQL, SQLite and SQL Server), else table by table.
//
// UI thread only, but for the worker's body.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QString>

#include "app/shell/WorkerThread.h"

class CAdoDatabase;
class FrameServices;

// One name: as the catalog gives it, and as the list inserts it.
struct CompletionName {
  QString shown;
  std::string shownUtf8;
  std::string insert;
};

// The names of one database as read once. Never changed after the read.
struct CompletionNameSet {
  // Tables and views, ordered by name with case ignored.
  std::vector<CompletionName> tables;
  // The columns of each table in the table's order, by the table's exact name.
  QHash<QString, std::vector<CompletionName>> columns;

  // The columns of table: the exact name first, else the first name equal
  // to it with case ignored; null when there is none.
  const std::vector<CompletionName>* ColumnsOf(const QString& table) const;
};

class CCompletionNames : public QObject {
  Q_OBJECT

 public:
  // The program's one store, made on first use; it lives as long as the
  // application object.
  static CCompletionNames& Instance();

  // The names of frame's session, or null when it is not connected or they
  // are not read yet; starts reading them when they are not and the session
  // is free (NamesArrived tells when they are there).
  std::shared_ptr<const CompletionNameSet> Names(FrameServices& frame);
  // The tree was filled anew: the names are read again when next asked for
  // (those read so far stay until then), or forgotten when the session is not
  // connected.
  void Reread(FrameServices& frame);

  // True while the worker reads.
  static bool IsReading();
  // Stops a read in progress, cancelling its statement, and waits for it
  // until deadline. False when the worker did not come back by then: it is
  // given up and keeps the session (the caller must not use it).
  static bool EndReading(CWorkerThread::Clock::time_point deadline);

 signals:
  // A read finished; the names are there.
  void NamesArrived();

 private:
  struct Job;

  explicit CCompletionNames(QObject* parent);
  ~CCompletionNames() override;

  void Start(FrameServices& frame);
  void Remember(FrameServices& frame);
  // Asks for the names again after a while, once.
  void RetryLater(int milliseconds);
  void OnReadEnded(const std::shared_ptr<Job>& job);
  bool End(CWorkerThread::Clock::time_point deadline);
  static void Read(Job& job);

  // What the names belong to: the session object and the document's title
  // (the database).
  std::weak_ptr<CAdoDatabase> m_session;
  std::string m_title;
  bool m_stale = true;
  std::shared_ptr<const CompletionNameSet> m_names;
  CWorkerThread m_worker;
  std::shared_ptr<Job> m_job;
  // The frame last asked for, while its window exists.
  FrameServices* m_frame = nullptr;
  QPointer<QWidget> m_frameWindow;
  bool m_retryPending = false;
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

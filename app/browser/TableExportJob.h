#pragma once
// CTableExportJob: one export running on a worker thread. The worker reads
// the rows (a record set, or rows the caller holds in memory) and writes the
// file; the UI thread only hears how many rows are written, now and then, and
// of the end. A stop takes effect at the worker's next block of rows. For a
// record set the statement is cancelled meanwhile in case a fetch waits on
// its server, and a worker that still has not come back after kStopWait is
// given up with its session; an export from memory is always waited for,
// since its worker reads the caller's rows.
//
// UI thread only; the export itself runs on the worker.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/browser/TableExport.h"
#include "app/shell/WorkerThread.h"
#include "db/AdoDatabase.h"

class CTableExportJob {
 public:
  struct Outcome {
    bool written = false;        // the target now holds the whole export
    bool stopped = false;        // a stop ended it; the target is untouched
    bool sessionGivenUp = false;  // the worker did not come back and keeps the session
    std::string error;           // why it failed, when neither written nor stopped
  };
  using ProgressHandler = std::function<void(long rowsWritten)>;
  using EndHandler = std::function<void(const Outcome&)>;
  // Writes an export on the worker: calls progress(rows written so far)
  // after each block of rows and stops when it returns false. True once the
  // target holds the whole export; else *error says why (empty after a stop).
  using Progress = std::function<bool(long rowsWritten)>;
  using ExportBody = std::function<bool(const Progress& progress, std::string* error)>;

  // How often the worker reports its progress at most.
  static constexpr std::chrono::milliseconds kProgressInterval{100};
  // How long a stop waits for the worker before giving it up.
  static constexpr std::chrono::milliseconds kStopWait{1500};

  CTableExportJob() = default;
  CTableExportJob(const CTableExportJob&) = delete;
  CTableExportJob& operator=(const CTableExportJob&) = delete;
  // Ends an export still running (see End).
  ~CTableExportJob();

  // Starts writing rows (read from session) to path in format. onProgress
  // and onEnd run on the UI thread; onEnd once, when the worker has ended or
  // been given up. False with the reason in *error when no worker could be
  // started, or one runs already.
  bool Start(std::shared_ptr<CAdoDatabase> session, RecordsetPtr rows, ExportFormat format, std::string path,
             ProgressHandler onProgress, EndHandler onEnd, std::string* error);
  // Starts body, an export that uses no session, on the worker; the same
  // handlers and failure as above. Whatever body reads must stay unchanged
  // until onEnd has run or End has returned.
  bool Start(ExportBody body, ProgressHandler onProgress, EndHandler onEnd, std::string* error);

  // True from Start until onEnd has run (or End returned).
  bool IsRunning() const { return m_running; }
  // True once Stop was asked for an export still running.
  bool IsStopping() const { return IsRunning() && m_state->stop.load(); }

  // The user's stop; onEnd tells when the export has ended.
  void Stop();

  // Stops the export and waits for it until deadline (an export from memory:
  // until it has ended), running the calls workers send to the UI thread
  // meanwhile; onEnd is not called. False when the worker was given up with
  // its session (the caller needs a new one).
  bool End(CWorkerThread::Clock::time_point deadline);

 private:
  struct State {
    std::atomic<bool> stop{false};
    std::atomic<long> rowsWritten{0};
    std::atomic<bool> progressQueued{false};
    // Set by the worker before it ends.
    bool written = false;
    std::string error;
  };

  bool StartWorker(ExportBody body, std::shared_ptr<CAdoDatabase> session, ProgressHandler onProgress,
                   EndHandler onEnd, std::string* error);
  void OnProgress();
  void OnWorkerEnded();
  // Cancels the statement from another thread until the worker has ended.
  void CancelInBackground();
  // Waits until the background cancel no longer touches the session.
  void WaitForCancel(CWorkerThread::Clock::time_point deadline);
  // Gives the worker up when it has not come back since the stop.
  void OnStopTimeout();
  // Forgets everything of the export that ended; returns its handler.
  EndHandler Reset();

  CWorkerThread m_worker;
  std::shared_ptr<State> m_state;
  // The session a record set export reads through; null for one from memory.
  std::shared_ptr<CAdoDatabase> m_session;
  bool m_running = false;
  ProgressHandler m_onProgress;
  EndHandler m_onEnd;
  std::shared_ptr<const std::atomic<bool>> m_cancelStopped;
  // Set while End waits: the worker's end is End's to collect.
  bool m_ending = false;
  // Lets posted calls find out whether this job still exists.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

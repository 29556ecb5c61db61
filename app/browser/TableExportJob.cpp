#include "app/browser/TableExportJob.h"

#include <algorithm>
#include <utility>

#include <QTimer>

#include "db/ado/Recordset.h"
#include "platform/ui/UiThread.h"

CTableExportJob::~CTableExportJob() { End(CWorkerThread::Clock::now() + kStopWait); }

bool CTableExportJob::Start(std::shared_ptr<CAdoDatabase> session, RecordsetPtr rows, ExportFormat format,
                            std::string path, ProgressHandler onProgress, EndHandler onEnd, std::string* error) {
  // The worker holds the rows too: should it be given up, it frees them on
  // its own thread when it returns.
  ExportBody body = [rows, format, path = std::move(path)](const Progress& progress, std::string* failure) {
    const bool written = ExportRecordset(rows, format, path, progress, failure);
    // Closed here, not on the UI thread: closing may talk to a server that
    // no longer answers.
    rows->Close();
    return written;
  };
  return StartWorker(std::move(body), std::move(session), std::move(onProgress), std::move(onEnd), error);
}

bool CTableExportJob::Start(ExportBody body, ProgressHandler onProgress, EndHandler onEnd, std::string* error) {
  return StartWorker(std::move(body), nullptr, std::move(onProgress), std::move(onEnd), error);
}

bool CTableExportJob::StartWorker(ExportBody body, std::shared_ptr<CAdoDatabase> session, ProgressHandler onProgress,
                                  EndHandler onEnd, std::string* error) {
  if (IsRunning() || m_worker.IsHeld()) {
    if (error != nullptr) *error = "an export is already running";
    return false;
  }
  auto state = std::make_shared<State>();
  const std::weak_ptr<int> alive = m_alive;
  // The worker holds the session too, for the same reason.
  const bool started = m_worker.Start(
      [this, alive, state, session, body = std::move(body)] {
        auto lastReport = CWorkerThread::Clock::now();
        const Progress progress = [&](long written) {
          state->rowsWritten.store(written);
          const auto now = CWorkerThread::Clock::now();
          // One report queued at a time: a busy UI thread never piles them up.
          if (now - lastReport >= kProgressInterval && !state->progressQueued.exchange(true)) {
            lastReport = now;
            vantrel::ui::PostToUi([this, alive] {
              if (alive.lock()) OnProgress();
            });
          }
          return !state->stop.load();
        };
        state->written = body(progress, &state->error);
        vantrel::ui::PostToUi([this, alive] {
          if (alive.lock()) OnWorkerEnded();
        });
      },
      error);
  if (!started) return false;
  m_state = std::move(state);
  m_session = std::move(session);
  m_running = true;
  m_onProgress = std::move(onProgress);
  m_onEnd = std::move(onEnd);
  return true;
}

void CTableExportJob::Stop() {
  if (!IsRunning() || m_state->stop.exchange(true)) return;
  // An export from memory stops at its next block: nothing to cancel or give up.
  if (!m_session) return;
  CancelInBackground();
  const std::weak_ptr<int> alive = m_alive;
  const std::weak_ptr<State> state = m_state;
  QTimer::singleShot(kStopWait, [this, alive, state] {
    if (alive.lock() && state.lock() == m_state) OnStopTimeout();
  });
}

bool CTableExportJob::End(CWorkerThread::Clock::time_point deadline) {
  if (!IsRunning()) return true;
  // The end is the caller's: nothing is reported.
  m_ending = true;
  m_state->stop = true;
  CancelInBackground();
  // A worker that reads the caller's rows must be gone before they are:
  // Finish below waits for it however long it takes.
  const bool ended = !m_session || m_worker.WaitUntilEnded(deadline);
  if (ended) {
    m_worker.Finish();
    WaitForCancel(deadline);
  } else {
    m_worker.Abandon();
  }
  Reset();
  m_ending = false;
  return ended;
}

void CTableExportJob::OnProgress() {
  if (!IsRunning()) return;
  m_state->progressQueued = false;
  if (m_onProgress && !m_state->stop.load()) m_onProgress(m_state->rowsWritten.load());
}

void CTableExportJob::OnWorkerEnded() {
  // End may be waiting for this worker right now, or gave it up already.
  if (!IsRunning() || m_ending || !m_worker.IsHeld()) return;
  // The body posted this just before returning: the wait is short.
  m_worker.Finish();
  WaitForCancel(CWorkerThread::Clock::now() + kStopWait);
  Outcome outcome;
  outcome.written = m_state->written;
  outcome.stopped = !outcome.written && m_state->stop.load();
  if (!outcome.written && !outcome.stopped) outcome.error = m_state->error;
  const EndHandler onEnd = Reset();
  if (onEnd) onEnd(outcome);
}

void CTableExportJob::OnStopTimeout() {
  if (!IsRunning() || m_worker.HasEnded()) return;
  // Not even the cancel came back: the server no longer answers. The worker
  // keeps its session and its temporary file goes when it returns.
  m_worker.Abandon();
  Outcome outcome;
  outcome.stopped = true;
  outcome.sessionGivenUp = true;
  const EndHandler onEnd = Reset();
  if (onEnd) onEnd(outcome);
}

void CTableExportJob::CancelInBackground() {
  if (!m_session) return;
  if (m_cancelStopped && !m_cancelStopped->load()) return;
  const std::shared_ptr<CAdoDatabase> session = m_session;
  m_cancelStopped = CWorkerThread::RepeatInBackground([session] { session->Cancel(); }, m_worker.EndedFlag(),
                                                      std::chrono::milliseconds(50), kStopWait);
}

void CTableExportJob::WaitForCancel(CWorkerThread::Clock::time_point deadline) {
  CWorkerThread::WaitForRepeatStopped(m_cancelStopped, deadline);
}

CTableExportJob::EndHandler CTableExportJob::Reset() {
  EndHandler onEnd = std::move(m_onEnd);
  m_onEnd = nullptr;
  m_onProgress = nullptr;
  m_running = false;
  m_session.reset();
  m_state.reset();
  m_cancelStopped.reset();
  return onEnd;
}

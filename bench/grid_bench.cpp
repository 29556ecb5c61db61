// The result grid under a user's hand with a million and ten million rows, in
// a 1280x800 window: the longest event-loop gap (bench/EventLoopGap.h) of
//   - Ctrl+A as a key event to the focused grid, and the select-all command,
//   - a repaint of the column header, and of the whole grid, with every row
//     selected,
//   - a resize of the window with every row selected (and, to compare, with
//     none),
//   - taking the selection for a copy (the ranges the copy walks);
// and, while rows stream in as during a run (batches of 4096 rows, painted
// after each), the cost of one frame (append, layout, paint) near row 1 and
// near the last row.
// Usage: grid_bench [rows ...]   (default 1000000 10000000)
// Offscreen unless DISPLAY is set (run it under xvfb-run for xcb).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/MarkListModel.h"
#include "bench/EventLoopGap.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1280;
constexpr int kHeight = 800;
// The worker's batch size during a run.
constexpr int kStreamBatchRows = 4096;
constexpr int kFrames = 30;

std::string Text100(long i) {
  std::string s = "row " + std::to_string(i) + " ";
  while (s.size() < 100) s += "abcdefghij";
  s.resize(100);
  return s;
}

// Rows first..first+count-1 of the benchmark's six columns, as the worker
// hands them over (a NULL is marked).
CMarkListModel::Batch MakeBatch(long first, long count) {
  CMarkListModel::Batch batch;
  for (long i = first; i < first + count; ++i) {
    batch.AddRow();
    batch.AddCell(std::to_string(i));
    batch.AddCell(std::to_string(i * 1000003));
    batch.AddCell(std::to_string(static_cast<double>(i) * 0.25));
    std::string shortText = std::to_string(i % 100000);
    shortText.insert(0, 1, 's');
    batch.AddCell(shortText);
    batch.AddCell(Text100(i));
    if (i % 100 == 0) {
      batch.AddCell(std::to_string(i));
    } else {
      batch.AddCell("(NULL)", 1);
    }
  }
  return batch;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string LoadAverage() {
  std::FILE* file = std::fopen("/proc/loadavg", "r");
  if (file == nullptr) return "?";
  char text[128] = {};
  if (std::fgets(text, sizeof(text), file) == nullptr) text[0] = '\0';
  std::fclose(file);
  std::string load(text);
  while (!load.empty() && (load.back() == '\n' || load.back() == ' ')) load.pop_back();
  return load;
}

// The longest event-loop gap of action() and the repaints and posted work
// that follow it.
template <typename Action>
double Gap(Action action, std::chrono::milliseconds settle = std::chrono::milliseconds(150)) {
  bench::EventLoopGap gap;
  gap.Start();
  action();
  bench::EventLoopGap::ProcessFor(settle);
  gap.Stop();
  return gap.LongestMs();
}

void Report(const char* what, double ms) {
  std::printf("  %-44s %9.1f ms  (target <= 50 ms)  load %s\n", what, ms, LoadAverage().c_str());
}

// One frame while rows stream in: a batch appended, the view's layout and
// paint done at once. Returns the median and the longest of kFrames frames.
std::pair<double, double> StreamFrames(CMarkListCtrl& list, long& next) {
  std::vector<double> frames;
  for (int f = 0; f < kFrames; ++f) {
    CMarkListModel::Batch batch = MakeBatch(next, kStreamBatchRows);
    next += kStreamBatchRows;
    const Clock::time_point start = Clock::now();
    list.Model()->AppendRows(std::move(batch));
    QCoreApplication::processEvents();
    list.viewport()->repaint();
    list.horizontalHeader()->viewport()->repaint();
    frames.push_back(Ms(Clock::now() - start));
  }
  std::sort(frames.begin(), frames.end());
  return {frames[frames.size() / 2], frames.back()};
}

void Measure(long rows) {
  auto list = std::make_unique<CMarkListCtrl>();
  list->SetOwnerDraw(true);
  list->resize(kWidth, kHeight);
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) list->InsertColumn(list->GetColumnCount(), name);
  list->show();
  list->activateWindow();
  list->setFocus();
  QCoreApplication::processEvents();
  std::printf("grid_bench: %ld rows x 6 columns, %dx%d, platform %s\n", rows, kWidth, kHeight,
              QGuiApplication::platformName().toUtf8().constData());

  long next = 1;
  const auto [firstMedian, firstLongest] = StreamFrames(*list, next);
  list->AutoFitColumns();

  // The bulk in large batches, painted now and then, to reach the count fast.
  constexpr long kFillBatch = 200000;
  const long bulkEnd = rows - static_cast<long>(kFrames) * kStreamBatchRows;
  while (next <= bulkEnd) {
    const long count = std::min(kFillBatch, bulkEnd - next + 1);
    list->Model()->AppendRows(MakeBatch(next, count));
    next += count;
    QCoreApplication::processEvents();
  }
  const auto [lastMedian, lastLongest] = StreamFrames(*list, next);
  std::printf("  stream frame (append %d rows + paint) near row 1:    median %6.2f ms, longest %6.2f ms  load %s\n",
              kStreamBatchRows, firstMedian, firstLongest, LoadAverage().c_str());
  std::printf("  stream frame (append %d rows + paint) near row %ld: median %6.2f ms, longest %6.2f ms  load %s\n",
              kStreamBatchRows, next - 1, lastMedian, lastLongest, LoadAverage().c_str());
  bench::EventLoopGap::ProcessFor(std::chrono::milliseconds(300));

  Report("resize, nothing selected", Gap([&] { list->resize(kWidth - 80, kHeight - 60); }));
  Report("resize back, nothing selected", Gap([&] { list->resize(kWidth, kHeight); }));
  Report("Ctrl+A key to the grid", Gap([&] { QTest::keyClick(list.get(), Qt::Key_A, Qt::ControlModifier); }));
  if (list->GetSelectedCount() != list->GetItemCount()) {
    std::printf("  (Ctrl+A selected %d of %d rows)\n", list->GetSelectedCount(), list->GetItemCount());
  }
  Report("header repaint, all selected", Gap([&] { list->horizontalHeader()->viewport()->update(); }));
  Report("grid repaint, all selected", Gap([&] { list->viewport()->update(); }));
  Report("resize, all selected", Gap([&] { list->resize(kWidth - 80, kHeight - 60); }));
  Report("resize back, all selected", Gap([&] { list->resize(kWidth, kHeight); }));
  Report("scroll to the last row, all selected", Gap([&] { list->scrollToBottom(); }));
  Report("selected count (copy's enabled state)", Gap([&] { list->GetSelectedCount(); }));
  Report("copy begins (takes the selection)", Gap([&] { list->BeginCopy(); }));
  Report("click on a row after select all", Gap([&] {
           const QRect rect = list->visualRect(list->Model()->index(list->rowAt(list->viewport()->height() / 2), 0));
           QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
         }));
  list->clearSelection();
  bench::EventLoopGap::ProcessFor(std::chrono::milliseconds(100));
  Report("select-all command", Gap([&] { list->SelectAllRows(); }));
  Report("clear the selection", Gap([&] { list->clearSelection(); }));
  list.reset();
  bench::EventLoopGap::ProcessFor(std::chrono::milliseconds(100));
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<long> counts;
  for (int i = 1; i < argc; ++i) counts.push_back(std::atol(argv[i]));
  if (counts.empty()) counts = {1000000, 10000000};
  if (std::any_of(counts.begin(), counts.end(), [](long rows) { return rows <= kFrames * kStreamBatchRows; })) {
    std::fprintf(stderr, "usage: grid_bench [rows ...] (each above %d)\n", kFrames * kStreamBatchRows);
    return 2;
  }
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  QApplication app(argc, argv);
  for (long rows : counts) Measure(rows);
  return 0;
}

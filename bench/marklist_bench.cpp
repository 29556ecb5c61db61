// Filling the result list: 1,000,000 rows of six columns (int, bigint, real,
// short text, 100-byte text, mostly NULL int, the rows of data_access_bench)
// turned into cell texts and marks by CValueText and appended to the list's
// model in batches, as the SQL worker hands them over.
// Prints the time of building the batches and of appending them, the peak
// resident memory (VmHWM), the memory the filled grid keeps, and both set
// against the size of the same rows as CSV text.
// Usage: marklist_bench [rows] [batch rows] [--view]
//   --view  also shows a CMarkListCtrl over the model (offscreen when there is
//           no display), with drawing off while it fills as during a run, and
//           times AutoFitColumns and painting the first and the last rows.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <QApplication>

#include "app/execution/MarkListCtrl.h"
#include "app/execution/MarkListModel.h"
#include "app/execution/ValueText.h"
#include "bench/ProcStatus.h"
#include "db/ado/Variant.h"

namespace {

using bench::Mib;
using bench::StatusBytes;

std::string Text100(long i) {
  std::string s = "row " + std::to_string(i) + " ";
  while (s.size() < 100) s += "abcdefghij";
  s.resize(100);
  return s;
}

// The six values of row i, the way the data access layer delivers them.
void RowValues(long i, ado::Variant (&values)[6]) {
  values[0] = ado::Variant::FromI4(static_cast<std::int32_t>(i));
  values[1] = ado::Variant::FromI8(static_cast<std::int64_t>(i) * 1000003);
  values[2] = ado::Variant::FromR8(static_cast<double>(i) * 0.25);
  values[3] = ado::Variant::FromString("s" + std::to_string(i % 100000));
  values[4] = ado::Variant::FromString(Text100(i));
  values[5] = i % 100 == 0 ? ado::Variant::FromI4(static_cast<std::int32_t>(i)) : ado::Variant::MakeNull();
}

// The row as a CSV line: NULL as an empty field, CR LF at the end.
std::size_t CsvBytes(const ado::Variant (&values)[6]) {
  std::size_t bytes = 2 + 5;  // line end and separators
  for (const ado::Variant& value : values) bytes += value.ToString().size();
  return bytes;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main(int argc, char** argv) {
  long rows = 1000000;
  int batchRows = 1000;
  bool view = false;
  int position = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--view") == 0) {
      view = true;
    } else if (position++ == 0) {
      rows = std::atol(argv[i]);
    } else {
      batchRows = std::atoi(argv[i]);
    }
  }
  if (rows <= 0 || batchRows <= 0) {
    std::fprintf(stderr, "usage: marklist_bench [rows] [batch rows] [--view]\n");
    return 2;
  }
  if (view && std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
  }
  std::unique_ptr<QCoreApplication> app;
  if (view) {
    app = std::make_unique<QApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }

  std::unique_ptr<CMarkListCtrl> list;
  std::unique_ptr<CMarkListModel> ownModel;
  CMarkListModel* model = nullptr;
  if (view) {
    list = std::make_unique<CMarkListCtrl>();
    list->SetOwnerDraw(true);
    list->resize(1000, 600);
    list->show();
    QCoreApplication::processEvents();
    // Drawing is off while a run fills the list, as the result view does.
    list->setUpdatesEnabled(false);
    model = list->Model();
  } else {
    ownModel = std::make_unique<CMarkListModel>();
    model = ownModel.get();
  }
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) model->InsertColumn(model->GetColumnCount(), name);

  const long long baseline = StatusBytes("VmRSS");
  std::size_t csvBytes = std::strlen("a,b,c,d,e,f\r\n");
  std::chrono::steady_clock::duration building{};
  std::chrono::steady_clock::duration appending{};
  ado::Variant values[6];
  CMarkListModel::Batch batch;
  for (long i = 1; i <= rows; ++i) {
    const auto start = std::chrono::steady_clock::now();
    RowValues(i, values);
    batch.AddRow();
    for (const ado::Variant& value : values) {
      const CValueText cell = CValueText::FromVariant(value);
      batch.AddCell(cell.text, cell.mark);
    }
    building += std::chrono::steady_clock::now() - start;
    csvBytes += CsvBytes(values);
    if (batch.RowCount() == batchRows || i == rows) {
      const auto appendStart = std::chrono::steady_clock::now();
      model->AppendRows(std::move(batch));
      if (view) QCoreApplication::processEvents();
      appending += std::chrono::steady_clock::now() - appendStart;
    }
  }
  const long long filled = StatusBytes("VmRSS");
  const long long peak = StatusBytes("VmHWM");

  std::printf("marklist_bench: %ld rows x 6 columns, batches of %d rows%s\n", rows, batchRows,
              view ? ", with the list shown" : "");
  std::printf("  build cell texts   %8.3f s\n", Seconds(building));
  std::printf("  append to model    %8.3f s  (%.0f rows/s)\n", Seconds(appending),
              static_cast<double>(rows) / Seconds(appending));
  if (view) {
    auto start = std::chrono::steady_clock::now();
    list->AutoFitColumns();
    std::printf("  AutoFitColumns     %8.3f s\n", Seconds(std::chrono::steady_clock::now() - start));
    start = std::chrono::steady_clock::now();
    list->setUpdatesEnabled(true);
    list->repaint();
    list->scrollToBottom();
    list->repaint();
    std::printf("  paint top, bottom  %8.3f s\n", Seconds(std::chrono::steady_clock::now() - start));
  }
  std::printf("  CSV text           %8.1f MiB\n", Mib(static_cast<long long>(csvBytes)));
  std::printf("  grid (RSS growth)  %8.1f MiB  ratio to CSV %.2f\n", Mib(filled - baseline),
              static_cast<double>(filled - baseline) / static_cast<double>(csvBytes));
  std::printf("  peak RSS (VmHWM)   %8.1f MiB  growth over start %.2f x CSV\n", Mib(peak),
              static_cast<double>(peak - baseline) / static_cast<double>(csvBytes));
  std::printf("  check: row %ld = %s | %s | %s\n", rows - 1, model->GetItemText(static_cast<int>(rows - 1), 0).c_str(),
              model->GetItemText(static_cast<int>(rows - 1), 2).c_str(),
              model->GetItemText(static_cast<int>(rows - 1), 5).c_str());
  return 0;
}

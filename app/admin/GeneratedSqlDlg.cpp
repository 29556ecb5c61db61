#include "app/admin/GeneratedSqlDlg.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include "app/admin/DialogControls.h"
#include "app/workspace/SqlEditCtrl.h"
#include "controls/EditorText.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/TextCodec.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

namespace {

// Writes text to path (encoded as EncodeFileText decides) on a thread of its
// own while the events keep running, so that a large script does not stop
// the window; the dialog's controls stay disabled meanwhile. False with the system's text in error.
bool WriteInBackground(QWidget* dialog, const std::string& path, QString text, std::string& error) {
  struct Outcome {
    std::atomic<bool> done{false};
    bool written = false;
    std::string error;
  };
  auto outcome = std::make_shared<Outcome>();
  const bool wasEnabled = dialog->isEnabled();
  dialog->setEnabled(false);
  // The text is converted on the writer too: a copy of a QString is safe to
  // read on another thread.
  std::thread writer([outcome, path, text = std::move(text)] {
    // CR LF for each line break; a lone CR of the text stays one.
    const std::string bytes = vantrel::codec::EncodeFileText(EditorText::ToCrLf(text.toStdString()));
    outcome->written = vantrel::files::WriteFileAtomic(path, bytes, &outcome->error);
    outcome->done = true;
    // Wakes the loop below.
    vantrel::ui::PostToUi([] {});
  });
  while (!outcome->done.load()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  writer.join();
  dialog->setEnabled(wasEnabled);
  error = outcome->error;
  return outcome->written;
}

// Time one slice of filling may take before the events get their turn:
// short, because now and then one piece costs much more than the others (the
// document's text store growing).
constexpr qint64 kSliceBudgetMs = 8;

}  // namespace

CGeneratedSqlDlg::CGeneratedSqlDlg(QWidget* parent, std::string sql) : QDialog(parent), m_sql(std::move(sql)) {
  setWindowTitle(QString::fromUtf8("生成されたSQL"));
  m_edit = new CSqlEditCtrl(this);
  admin::SetControlId(m_edit, IDC_SQL_EDIT);
  m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m_save = new QPushButton(QString::fromUtf8("保存(&S)"), this);
  admin::SetControlId(m_save, IDC_SAVE);
  m_save->setAutoDefault(false);
  auto* close = new QPushButton(QString::fromUtf8("閉じる(&X)"), this);
  admin::SetControlId(close, 1);
  connect(m_save, &QPushButton::clicked, this, [this] { OnSave(); });
  connect(close, &QPushButton::clicked, this, &QDialog::accept);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(m_save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_edit, 1);
  layout->addLayout(buttons);
  resize(720, 520);

  // The initial text is no edit of the user's.
  m_edit->setUndoRedoEnabled(false);
  m_save->setEnabled(false);
  FillSlice();
}

CGeneratedSqlDlg::~CGeneratedSqlDlg() = default;

QWidget* CGeneratedSqlDlg::Control(int id) const { return admin::FindControl(this, id); }

void CGeneratedSqlDlg::FillSlice() {
  QElapsedTimer clock;
  clock.start();
  QTextCursor cursor(m_edit->document());
  while (!IsFilled() && clock.elapsed() < kSliceBudgetMs) {
    std::size_t end = std::min(m_sql.size(), m_filled + kFillSlice);
    // A slice ends after a line break, and never inside a UTF-8 character
    // or between the CR and LF of a line end.
    if (end < m_sql.size()) {
      const std::size_t lineEnd = m_sql.rfind('\n', end - 1);
      if (lineEnd != std::string::npos && lineEnd >= m_filled) {
        end = lineEnd + 1;
      } else {
        while (end > m_filled + 1 &&
               ((static_cast<unsigned char>(m_sql[end]) & 0xC0) == 0x80 || m_sql[end - 1] == '\r')) {
          --end;
        }
      }
    }
    // The script's line ends are CR LF; the editor keeps "\n".
    const std::string slice = EditorText::FromCrLf(std::string_view(m_sql).substr(m_filled, end - m_filled));
    cursor.movePosition(QTextCursor::End);
    EditorText::Insert(cursor, QString::fromUtf8(slice.data(), static_cast<qsizetype>(slice.size())));
    m_filled = end;
  }
  if (!IsFilled()) {
    QTimer::singleShot(0, this, [this] { FillSlice(); });
    return;
  }
  m_edit->moveCursor(QTextCursor::Start);
  m_edit->setUndoRedoEnabled(true);
  m_edit->SetModified(false);
  m_save->setEnabled(true);
  // The editor holds the text from now on.
  std::string().swap(m_sql);
  m_filled = 0;
  emit Filled();
}

bool CGeneratedSqlDlg::OnSave() {
  if (!IsFilled()) return false;
  vantrel::ui::FileChooserRequest request;
  request.parent = this;
  request.save = true;
  request.title = "SQLの保存";
  request.initialFileName = "*.sql";
  request.filters = {{"SQLファイル", "*.sql"}, {"全てのファイル", "*"}};
  request.defaultExtension = "sql";
  request.overwritePrompt = true;
  const std::optional<std::string> path = vantrel::ui::ChooseFile(request);
  if (!path) return false;
  // A large text is taken a stretch at a time; nothing may change it meanwhile.
  const bool wasEnabled = isEnabled();
  setEnabled(false);
  QPointer<CGeneratedSqlDlg> self(this);
  QString text;
  const bool taken = m_edit->TakeText(text);
  if (!self) return false;
  setEnabled(wasEnabled);
  if (!taken) return false;
  std::string error;
  if (!WriteInBackground(this, *path, std::move(text), error)) {
    vantrel::ui::MessageBox(this, "SQLの保存に失敗しました\n" + *path + (error.empty() ? "" : "\n" + error), "",
                            vantrel::ui::MB_OK | vantrel::ui::MB_ICONERROR);
    return false;
  }
  return true;
}

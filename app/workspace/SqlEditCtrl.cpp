#include "app/workspace/SqlEditCtrl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTextBlock>
#include <QTextCursor>

#include "app/shell/CommandIds.h"
#include "app/shell/FrameServices.h"
#include "app/shell/Hints.h"
#include "app/shell/TolvaneApp.h"
#include "app/shell/TolvaneDoc.h"
#include "app/workspace/CompletionNames.h"
#include "app/workspace/SqlFile.h"
#include "app/workspace/SqlFormatter.h"
#include "app/workspace/SqlHighlighter.h"
#include "app/workspace/SqlTemplates.h"
#include "app/workspace/TemplateListCtrl.h"
#include "controls/EditorFind.h"
#include "controls/EditorText.h"
#include "db/AdoDatabase.h"
#include "db/ReservedWords.h"
#include "platform/core/BaseFolder.h"
#include "platform/core/ExecuteEvent.h"
#include "platform/docview/View.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/FileChooser.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"

namespace {

using vantrel::ui::MessageBox;

constexpr const char* kSaveFailed = "保存に失敗しました";
constexpr const char* kSaveQuestion = "現在の内容を保存しますか？\n(\"はい\"で保存。\"いいえ\"で破棄。)";
constexpr const char* kUnknownEncoding =
    "ファイルを開けませんでした。文字コードがUTF-8でもShift_JIS(cp932)でもありません。\n";
constexpr const char* kTooLarge = "ファイルが大きすぎるため開けませんでした。\n";
constexpr const char* kLoading = "読み込み中...";

// Texts up to this many characters are formatted at once: a few
// milliseconds, less than handing them to a worker and back.
constexpr qsizetype kFormatAtOnce = 64 * 1024;
// A loaded text goes into the document in pieces of about this many
// characters, as many as fit in one slice before the events get their turn.
constexpr qsizetype kFillPiece = 8 * 1024;
constexpr qint64 kFillSliceMs = 5;
// A format is put in place in pieces of about this many characters, as many
// as fit in one slice; each slice is one document undo step.
constexpr qsizetype kFormatPiece = 8 * 1024;
constexpr qint64 kFormatSliceMs = 2;
// A large text is taken out of the document in stretches of this many
// characters, the events processed after each few milliseconds.
constexpr int kTakePiece = 64 * 1024;
constexpr qint64 kTakeSliceMs = 6;

// Runs work on a thread of its own and returns when it is done, processing
// the events meanwhile (painting, typing, timers) so the window goes on.
// done is set when work has returned.
void RunBeside(const std::function<void()>& work,
               const std::shared_ptr<std::atomic<bool>>& done = std::make_shared<std::atomic<bool>>(false)) {
  std::thread worker([&work, done] {
    try {
      work();
    } catch (...) {
      // The caller sees that work gave no result.
    }
    done->store(true);
    // Wakes the loop below.
    vantrel::ui::PostToUi([] {});
  });
  // What is already waiting is handled at least once, whether or not work
  // ends first.
  do {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  } while (!done->load());
  worker.join();
}

// The lines the editor shows text as: every break starts one.
int LineCount(const QString& text) {
  return 1 + static_cast<int>(std::count_if(text.cbegin(), text.cend(), EditorText::IsLineBreak));
}

FrameServices* Frame() {
  CTolvaneApp* app = CTolvaneApp::Current();
  return app != nullptr ? app->Services() : nullptr;
}

// How the connected back end reads SQL; the most permissive reading when
// there is none.
kormdb::SqlDialect SessionDialect() {
  FrameServices* frame = Frame();
  const CAdoDatabase* db = frame != nullptr ? frame->GetDatabase() : nullptr;
  return db != nullptr && db->IsConnected() ? db->Dialect() : kormdb::SqlDialect::Any;
}

// Bytes the system can still give us now; a document needs many times its
// file's size (UTF-16 text, blocks, layout), hence the divisor.
std::uint64_t DefaultLoadLimit() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line)) {
    std::istringstream fields(line);
    std::string name;
    std::uint64_t kilobytes = 0;
    if (fields >> name >> kilobytes && name == "MemAvailable:") return kilobytes * 1024 / 12;
  }
  return std::uint64_t{1} << 30;
}

}  // namespace

CSqlEditCtrl::CSqlEditCtrl(QWidget* parent)
    : CRichEditCtrlEx(parent),
      m_wndTemplateList(new CTemplateListCtrl(this)),
      m_highlighter(new SqlHighlighter(this)),
      m_find(new EditorFind(this)) {
  // A replace all's slices are undone and redone together, as a format's.
  connect(m_find, &EditorFind::ReplacedInSteps, this,
          [this](int bottom, int top, int steps) {
            const int lines = document()->blockCount();
            m_formatSteps = {bottom, top, steps, false, lines, lines};
          });
  connect(m_find, &EditorFind::Notice, this, [this](const QString& text) {
    FrameServices* frame = FrameServices::FromWidget(this);
    if (frame != nullptr) frame->SetStatusMessage(text.toStdString().c_str());
  });
  connect(document(), &QTextDocument::contentsChange, this, [this] { ++m_revision; });
  // An emptied undo stack (a new text) holds no format's steps any more;
  // undoing the format itself may empty it too.
  connect(document(), &QTextDocument::undoAvailable, this, [this](bool available) {
    if (!available && !m_formatSteps.undone && !m_formatting) m_formatSteps = {};
  });
  m_sliceTimer = new QTimer(this);
  m_sliceTimer->setSingleShot(true);
  m_sliceTimer->setInterval(0);
  connect(m_sliceTimer, &QTimer::timeout, this, &CSqlEditCtrl::OnSliceTimer);
  UpdateKeywords();
  RegisterCommands();
  SetModified(false);
  // Names that arrive while the list is open join it.
  connect(&CCompletionNames::Instance(), &CCompletionNames::NamesArrived, this, [this] {
    if (m_wndTemplateList->isVisible()) ShowTemplateList();
  });
}

CSqlEditCtrl::~CSqlEditCtrl() {
  // A format still running ends on its own; its result is dropped.
  if (m_formatWorker.IsHeld()) m_formatWorker.Abandon();
}

std::string CSqlEditCtrl::Text() const { return RawText().toStdString(); }

void CSqlEditCtrl::RegisterCommands() {
  using vantrel::docview::CommandState;
  auto canRun = [this] { return !isReadOnly() && !document()->isEmpty() && !vantrel::platform::ExecuteEvent().IsSet(); };
  SetCommandHandler(ID_SQL_EXECUTE, [this] { Execute(); });
  SetUpdateHandler(ID_SQL_EXECUTE, [canRun](CommandState& state) { state.Enable(canRun()); });
  SetCommandHandler(ID_SQL_EXECUTE_CURRENT, [this] { ExecuteCurrent(); });
  SetUpdateHandler(ID_SQL_EXECUTE_CURRENT, [canRun](CommandState& state) { state.Enable(canRun()); });
  SetCommandHandler(ID_SQL_FORMAT, [this] { Format(); });
  SetUpdateHandler(ID_SQL_FORMAT, [this](CommandState& state) {
    state.Enable(!isReadOnly() && !document()->isEmpty() && !m_formatting);
  });
  SetCommandHandler(ID_EDIT_COPY, [this] { Copy(); });
  SetUpdateHandler(ID_EDIT_COPY, [this](CommandState& state) { state.Enable(textCursor().hasSelection()); });
  SetCommandHandler(ID_EDIT_CUT, [this] { Cut(); });
  SetUpdateHandler(ID_EDIT_CUT,
                   [this](CommandState& state) { state.Enable(!isReadOnly() && textCursor().hasSelection()); });
  SetCommandHandler(ID_EDIT_PASTE, [this] { Paste(); });
  SetUpdateHandler(ID_EDIT_PASTE, [this](CommandState& state) { state.Enable(!isReadOnly()); });
  SetCommandHandler(ID_EDIT_UNDO, [this] { Undo(); });
  SetUpdateHandler(ID_EDIT_UNDO,
                   [this](CommandState& state) { state.Enable(!isReadOnly() && document()->isUndoAvailable()); });
  SetCommandHandler(ID_EDIT_SELECT_ALL, [this] { selectAll(); });
  SetUpdateHandler(ID_EDIT_SELECT_ALL, [this](CommandState& state) { state.Enable(!document()->isEmpty()); });
}

// ---- running and formatting -------------------------------------------

void CSqlEditCtrl::Execute() { Run(RawText()); }

void CSqlEditCtrl::ExecuteCurrent() {
  const QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) {
    Run(SelectedRawText());
    return;
  }
  const QString text = RawText();
  const TextRange range = StatementAt(text, cursor.position(), SessionDialect());
  Run(text.mid(range.start, range.end - range.start));
}

void CSqlEditCtrl::Run(const QString& sql) {
  if (isReadOnly() || sql.isEmpty()) return;
  std::string text;
  const std::string lines = sql.toStdString();
  text.reserve(lines.size() + lines.size() / 16);
  for (char c : lines) {
    if (c == '\n') {
      text += " \r\n";
    } else {
      text += c;
    }
  }
  FrameServices* frame = Frame();
  if (frame == nullptr) return;
  // The history keeps the text even when the run is then refused (one is
  // already in progress, no connection).
  frame->AddHistory(text.c_str());
  if (CTolvaneDoc* doc = frame->GetDocument()) {
    // Every view hears it: the result view runs it, and the workspace that
    // holds this editor describes the query's fields on its column page.
    doc->UpdateAllViews(nullptr, HINT_EXECUTE_SQL, &text);
  }
}

bool CSqlEditCtrl::TakeText(QString& text) {
  QPointer<CSqlEditCtrl> self(this);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const std::uint64_t revision = m_revision;
    const int size = document()->characterCount() - 1;
    text.clear();
    text.reserve(size);
    QElapsedTimer clock;
    clock.start();
    int from = 0;
    while (from < size) {
      const int to = std::min(size, from + kTakePiece);
      text += EditorText::Between(document(), from, to);
      from = to;
      if (from < size && clock.elapsed() >= kTakeSliceMs) {
        QCoreApplication::processEvents();
        if (!self) return false;
        if (revision != m_revision) break;
        clock.restart();
      }
    }
    if (revision == m_revision) return true;
  }
  // Typing all along: take it at once after all.
  text = RawText();
  return true;
}

void CSqlEditCtrl::Format() {
  if (isReadOnly() || document()->isEmpty() || m_formatting) return;
  QPointer<CSqlEditCtrl> self(this);
  QString text;
  m_formatting = true;
  const bool taken = TakeText(text);
  if (!self) return;
  m_formatting = false;
  if (!taken || isReadOnly()) return;
  const kormdb::SqlDialect dialect = SessionDialect();
  const std::uint64_t revision = m_revision;
  if (text.size() > kFormatAtOnce) {
    // The worker gets its own copy of the text and hands back values.
    const bool started = m_formatWorker.Start([this, text, dialect, revision] {
      QString formatted = FormatSql(text, dialect);
      std::vector<TextCut> cuts;
      int lines = 0;
      if (formatted == text) {
        formatted = QString();
      } else {
        cuts = FormatCuts(text, formatted, kFormatPiece);
        lines = LineCount(formatted);
      }
      vantrel::ui::PostToUi([this, formatted = std::move(formatted), cuts = std::move(cuts), lines, revision] {
        m_formatWorker.Finish();
        m_formatting = false;
        ApplyFormat(formatted, cuts, lines, revision);
      });
    });
    if (started) {
      m_formatting = true;
      return;
    }
  }
  const QString formatted = FormatSql(text, dialect);
  if (formatted != text) {
    ApplyFormat(formatted, FormatCuts(text, formatted, kFormatPiece), LineCount(formatted), revision);
  }
}

void CSqlEditCtrl::ApplyFormat(const QString& formatted, const std::vector<TextCut>& cuts, int lines,
                               std::uint64_t revision) {
  // Typing during the format wins over a result made from the older text.
  if (formatted.isEmpty() || revision != m_revision || isReadOnly()) return;
  struct Progress {
    QString formatted;
    std::vector<TextCut> cuts;
    std::size_t next = 0;
    int steps = 0;
  };
  auto progress = std::make_shared<Progress>(Progress{formatted, cuts});
  const int bottom = document()->availableUndoSteps();
  const int linesBefore = blockCount();
  ReserveGutterLines(std::max(linesBefore, lines));
  RunSliced(
      [this, progress] {
        const bool done = PutPieces(document(), progress->formatted, progress->cuts, progress->next, kFormatSliceMs);
        ++progress->steps;
        return done;
      },
      [this, progress, bottom, linesBefore, lines] {
        ReserveGutterLines(0);
        m_formatSteps = {bottom, document()->availableUndoSteps(), progress->steps, false, linesBefore, lines};
      });
}

void CSqlEditCtrl::Undo() { StepFormat(true); }

void CSqlEditCtrl::Redo() { StepFormat(false); }

void CSqlEditCtrl::StepFormat(bool back) {
  if (m_slice) return;
  const FormatSteps steps = m_formatSteps;
  const bool whole = steps.slices > 1 && steps.undone != back &&
                     document()->availableUndoSteps() == (back ? steps.top : steps.bottom) &&
                     (back || document()->isRedoAvailable());
  if (!whole) {
    back ? undo() : redo();
    return;
  }
  // Each undo or redo moves the count of undo steps by one, towards target.
  const int target = back ? steps.bottom : steps.top;
  ReserveGutterLines(std::max(steps.linesBefore, steps.linesAfter));
  RunSliced(
      [this, back, target] {
        QElapsedTimer clock;
        clock.start();
        int before = 0;
        do {
          before = document()->availableUndoSteps();
          // The document's own: the widget's would move the caret to each
          // slice and lay out every line on the way.
          back ? document()->undo() : document()->redo();
        } while (document()->availableUndoSteps() != target && document()->availableUndoSteps() != before &&
                 clock.elapsed() < kFormatSliceMs);
        return document()->availableUndoSteps() == target || document()->availableUndoSteps() == before;
      },
      [this, back] {
        ReserveGutterLines(0);
        m_formatSteps.undone = back;
      });
}

QMenu* CSqlEditCtrl::CreateContextMenu(const QPoint& position) {
  QMenu* menu = createStandardContextMenu(position);
  for (QAction* action : menu->actions()) {
    const QString name = action->objectName();
    if (name != QLatin1String("edit-undo") && name != QLatin1String("edit-redo")) continue;
    // The standard entries undo one document step, a slice of a format.
    QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
    const bool undo = name == QLatin1String("edit-undo");
    connect(action, &QAction::triggered, this, [this, undo] { undo ? Undo() : Redo(); });
  }
  return menu;
}

void CSqlEditCtrl::contextMenuEvent(QContextMenuEvent* event) {
  const std::unique_ptr<QMenu> menu(CreateContextMenu(event->pos()));
  menu->exec(event->globalPos());
}

void CSqlEditCtrl::RunSliced(std::function<bool()> slice, std::function<void()> done) {
  m_formatting = true;
  m_sliceWasReadOnly = isReadOnly();
  // Nothing else may change the text between two slices.
  setReadOnly(true);
  m_slice = std::move(slice);
  m_sliceDone = std::move(done);
  OnSliceTimer();
}

void CSqlEditCtrl::OnSliceTimer() {
  if (!m_slice) return;
  if (!m_slice()) {
    m_sliceTimer->start();
    return;
  }
  m_slice = nullptr;
  setReadOnly(m_sliceWasReadOnly);
  m_formatting = false;
  if (const std::function<void()> done = std::exchange(m_sliceDone, nullptr)) done();
}

// ---- files ------------------------------------------------------------

std::string CSqlEditCtrl::SqlFolder() {
  CTolvaneApp* app = CTolvaneApp::Current();
  return (app != nullptr ? app->BaseFolder() : vantrel::paths::BaseFolder()) + "sql";
}

std::vector<vantrel::ui::FileFilter> CSqlEditCtrl::SqlFileFilters() {
  return {{"SQL形式(*.sql)", "*.sql"}, {"テキスト形式(*.txt)", "*.txt"}, {"すべてのファイル(*.*)", "*"}};
}

bool CSqlEditCtrl::SaveFile(bool saveAs) {
  m_lastSaveFailed = false;
  // Half a loaded text is nobody's.
  if (m_loading) return false;
  const QString trimmed = QString::fromStdString(m_strFilePath).trimmed();
  m_strFilePath = trimmed.toStdString();
  if (m_strFilePath.empty() || saveAs) {
    vantrel::ui::FileChooserRequest request;
    request.parent = this;
    request.save = true;
    request.initialFolder = SqlFolder();
    request.initialFileName = "*.sql";
    request.filters = SqlFileFilters();
    request.defaultExtension = "sql";
    request.overwritePrompt = true;
    const std::optional<std::string> chosen = vantrel::ui::ChooseFile(request);
    if (!chosen) return false;
    m_strFilePath = *chosen;
  }
  QPointer<CSqlEditCtrl> self(this);
  // A write still running goes first, so that the file ends with the newer
  // text; a format or a replace all being put in place is finished first, so
  // that the file gets all of it.
  const std::shared_ptr<std::atomic<bool>> earlier = m_saveRunning;
  while ((earlier && !earlier->load()) || m_slice || m_find->IsReplacingAll()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!self) return false;
  }
  QString text;
  if (!TakeText(text)) return false;
  const std::uint64_t revision = m_revision;
  const std::string path = m_strFilePath;
  auto done = std::make_shared<std::atomic<bool>>(false);
  m_saveRunning = done;
  bool written = false;
  std::string error;
  RunBeside([&] { written = WriteSqlFile(path, text, &error); }, done);
  if (!self) return written;
  if (m_saveRunning == done) m_saveRunning.reset();
  if (!written) {
    m_lastSaveFailed = true;
    MessageBox(this, std::string(kSaveFailed) + (error.empty() ? "" : "\n" + error), "",
               vantrel::ui::MB_OK | vantrel::ui::MB_ICONERROR);
    return false;
  }
  // What was typed during the write is not in the file.
  if (revision == m_revision && path == m_strFilePath) SetModified(false);
  viewport()->update();
  return true;
}

bool CSqlEditCtrl::LoadFile(const std::string& path) {
  // A format being put in place would mix with the loaded text.
  if (m_loading || m_slice) return false;
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return false;
  const std::uint64_t limit = m_loadLimit != 0 ? m_loadLimit : DefaultLoadLimit();
  auto tooLarge = [&] {
    MessageBox(this, kTooLarge + path, "", vantrel::ui::MB_OK | vantrel::ui::MB_ICONWARNING);
    return false;
  };
  if (size > limit) return tooLarge();

  QPointer<CSqlEditCtrl> self(this);
  m_loading = true;
  const bool wasReadOnly = isReadOnly();
  const QString placeholder = placeholderText();
  const QCursor pointer = viewport()->cursor();
  setReadOnly(true);
  setPlaceholderText(QString::fromUtf8(kLoading));
  viewport()->setCursor(Qt::BusyCursor);
  const auto finish = [&] {
    m_loading = false;
    setReadOnly(wasReadOnly);
    setPlaceholderText(placeholder);
    viewport()->setCursor(pointer);
  };

  SqlFileText file;
  int lines = 0;
  RunBeside([&file, &lines, &path] {
    file = ReadSqlFile(path);
    lines = LineCount(file.text);
  });
  if (!self) return false;
  switch (file.outcome) {
    case SqlFileText::Outcome::Read:
      break;
    case SqlFileText::Outcome::Unreadable:
      finish();
      return false;
    case SqlFileText::Outcome::UnknownEncoding:
      finish();
      MessageBox(this, kUnknownEncoding + path, "", vantrel::ui::MB_OK | vantrel::ui::MB_ICONWARNING);
      return false;
    case SqlFileText::Outcome::TooLarge:
      finish();
      return tooLarge();
  }
  if (!FillInSlices(file.text, lines)) return false;
  finish();
  m_strFilePath = path;
  SetModified(false);
  return true;
}

bool CSqlEditCtrl::FillInSlices(const QString& text, int lines) {
  QPointer<CSqlEditCtrl> self(this);
  QTextDocument* doc = document();
  const bool undo = doc->isUndoRedoEnabled();
  SetRawText(QString());
  ReserveGutterLines(lines);
  // Off while filling: a loaded text is no step to undo.
  doc->setUndoRedoEnabled(false);
  const qsizetype size = text.size();
  qsizetype from = 0;
  QElapsedTimer clock;
  while (from < size) {
    clock.start();
    // One change for the whole slice: the colouring and the layout hear of
    // it once.
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    do {
      qsizetype to = std::min(size, from + kFillPiece);
      if (to < size) {
        // A piece ends after a line break, or at least not inside a character.
        const qsizetype lineEnd = text.lastIndexOf(u'\n', to - 1);
        if (lineEnd >= from) {
          to = lineEnd + 1;
        } else if (text[to - 1].isHighSurrogate()) {
          --to;
        }
      }
      end.movePosition(QTextCursor::End);
      EditorText::Insert(end, text.mid(from, to - from));
      from = to;
    } while (from < size && clock.elapsed() < kFillSliceMs);
    end.endEditBlock();
    if (from < size) {
      QCoreApplication::processEvents();
      if (!self) return false;
    }
  }
  doc->setUndoRedoEnabled(undo);
  ReserveGutterLines(0);
  setTextCursor(QTextCursor(doc));
  return true;
}

// ---- completion list --------------------------------------------------

QString CSqlEditCtrl::CaretPrefix() const {
  const QTextCursor cursor = textCursor();
  const int start = cursor.selectionStart();
  const QTextBlock block = document()->findBlock(start);
  return block.text().left(start - block.position());
}

void CSqlEditCtrl::ShowTemplateList() {
  // Setting the same font again would lay out every row anew.
  if (m_wndTemplateList->font() != font()) m_wndTemplateList->setFont(font());
  const QRect caret = cursorRect();
  const QPoint at = viewport()->mapTo(this, caret.topLeft());
  const int charHeight = QFontMetrics(font()).height();
  // The word being typed: what follows the line's last space, the same part
  // that a chosen template replaces.
  const QString prefix = CaretPrefix();
  const QString templatePrefix = prefix.mid(prefix.lastIndexOf(QLatin1Char(' ')) + 1);
  const CompletionContext context = CompletionAtCaret();
  if (context.kind != CompletionContext::Kind::Nothing) {
    m_wndTemplateList->FillCompletion(context, templatePrefix, CCompletionNames::Instance().Names(*Frame()));
  } else {
    m_wndTemplateList->FillTemplates(SqlTemplates());
    m_wndTemplateList->SelectByPrefix(templatePrefix);
  }
  m_wndTemplateList->setGeometry(at.x(), at.y() + charHeight, 300, 100);
  m_wndTemplateList->raise();
  m_wndTemplateList->show();
}

CompletionContext CSqlEditCtrl::CompletionAtCaret() const {
  FrameServices* frame = Frame();
  const CAdoDatabase* db = frame != nullptr ? frame->GetDatabase() : nullptr;
  // Without a database the list holds the templates alone, as it always did.
  if (db == nullptr || !db->IsConnected()) {
    CompletionContext nothing;
    nothing.kind = CompletionContext::Kind::Nothing;
    return nothing;
  }
  return FindCompletionContext(*document(), textCursor().selectionStart(), SessionDialect());
}

bool CSqlEditCtrl::OnCopyData(QObject* sender, unsigned long kind, const std::string& text) {
  if (sender != m_wndTemplateList || (kind != 1 && kind != 2)) return false;
  QTextCursor cursor = textCursor();
  const int end = cursor.selectionStart();
  const QString prefix = CaretPrefix();
  // A name replaces the name being typed; a template the line's last word.
  const int start = kind == 2 ? static_cast<int>(CompletionAtCaret().wordStart)
                              : end - static_cast<int>(prefix.size() - (prefix.lastIndexOf(QLatin1Char(' ')) + 1));
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  EditorText::Insert(cursor, QString::fromStdString(text));
  setTextCursor(cursor);
  return true;
}

// ---- keys, mouse, focus, close ----------------------------------------

int CSqlEditCtrl::CommandForKey(const QKeyEvent* event) const {
  const Qt::KeyboardModifiers mods =
      event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
  const int key = event->key();
  const bool ctrl = mods == Qt::ControlModifier;
  const bool shift = mods == Qt::ShiftModifier;
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (enter && ctrl) return ID_SQL_EXECUTE;
  if (enter && mods == (Qt::ControlModifier | Qt::ShiftModifier)) return ID_SQL_EXECUTE_CURRENT;
  if (ctrl && key == Qt::Key_Q) return ID_SQL_FORMAT;
  if ((ctrl && key == Qt::Key_C) || (ctrl && key == Qt::Key_Insert)) return ID_EDIT_COPY;
  if ((ctrl && key == Qt::Key_X) || (shift && key == Qt::Key_Delete)) return ID_EDIT_CUT;
  if ((ctrl && key == Qt::Key_V) || (shift && key == Qt::Key_Insert)) return ID_EDIT_PASTE;
  if ((ctrl && key == Qt::Key_Z) || (mods == Qt::AltModifier && key == Qt::Key_Backspace)) return ID_EDIT_UNDO;
  if (ctrl && key == Qt::Key_A) return ID_EDIT_SELECT_ALL;
  return 0;
}

bool CSqlEditCtrl::event(QEvent* event) {
  // The editor's own keys win over the window's shortcuts while it has the focus.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool completion = key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier;
    const bool listKey = m_wndTemplateList->isVisible() && key->key() == Qt::Key_Escape;
    if (CommandForKey(key) != 0 || completion || listKey) {
      event->accept();
      return true;
    }
  }
  return CRichEditCtrlEx::event(event);
}

void CSqlEditCtrl::keyPressEvent(QKeyEvent* event) {
  if (const int id = CommandForKey(event); id != 0) {
    OnCommand(id);
    event->accept();
    return;
  }
  if (event->matches(QKeySequence::Redo)) {
    // A format's steps are redone together, as they are undone.
    if (!isReadOnly()) Redo();
    event->accept();
    return;
  }
  const int key = event->key();
  if (key == Qt::Key_Space && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
    if (!isReadOnly()) ShowTemplateList();
    event->accept();
    return;
  }
  const Qt::KeyboardModifiers plain = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) && plain == Qt::NoModifier && !isReadOnly()) {
    // A new line starts with the indentation of the line it breaks; Shift+Enter
    // breaks the line the same way.
    const QString line = textCursor().block().text();
    qsizetype indent = 0;
    while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t')) ++indent;
    InsertRawText(QLatin1Char('\n') + line.left(std::min(indent, qsizetype(textCursor().positionInBlock()))));
    event->accept();
    return;
  }
  // Escape stops a run in progress once no completion list is open.
  if (key == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !m_wndTemplateList->isVisible()) {
    FrameServices* frame = FrameServices::FromWidget(this);
    if (frame != nullptr && frame->ExecuteCommand(ID_SQL_STOP)) {
      event->accept();
      return;
    }
  }
  if (m_wndTemplateList->isVisible()) {
    if (key == Qt::Key_Escape) m_wndTemplateList->hide();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      m_wndTemplateList->setFocus(Qt::OtherFocusReason);
      QKeyEvent forwarded(event->type(), key, event->modifiers(), event->text());
      QCoreApplication::sendEvent(m_wndTemplateList, &forwarded);
      event->accept();
      return;
    }
  }
  CRichEditCtrlEx::keyPressEvent(event);
}

void CSqlEditCtrl::keyReleaseEvent(QKeyEvent* event) {
  CRichEditCtrlEx::keyReleaseEvent(event);
  // The list follows the typing.
  if (m_wndTemplateList->isVisible() && hasFocus()) ShowTemplateList();
}

void CSqlEditCtrl::mousePressEvent(QMouseEvent* event) {
  m_wndTemplateList->hide();
  CRichEditCtrlEx::mousePressEvent(event);
}

void CSqlEditCtrl::focusInEvent(QFocusEvent* event) {
  CRichEditCtrlEx::focusInEvent(event);
  UpdateKeywords();
}

void CSqlEditCtrl::changeEvent(QEvent* event) {
  CRichEditCtrlEx::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) m_highlighter->SetPalette(palette());
}

void CSqlEditCtrl::closeEvent(QCloseEvent* event) {
  // A read-only editor's text is the program's (the log, a procedure): there
  // is nothing of the user's to keep.
  if (IsModified() && !isReadOnly()) {
    const int answer =
        MessageBox(this, kSaveQuestion, "", vantrel::ui::MB_YESNO | vantrel::ui::MB_ICONQUESTION);
    // A cancelled chooser closes all the same; a failed write keeps the
    // editor open so the text is not lost.
    if (answer == vantrel::ui::IDYES && !SaveFile(false) && m_lastSaveFailed) {
      event->ignore();
      return;
    }
  }
  m_wndTemplateList->hide();
  event->accept();
}

// ---- colouring and clipboard --------------------------------------------

void CSqlEditCtrl::UpdateKeywords() {
  FrameServices* frame = Frame();
  const CAdoDatabase* db = frame != nullptr ? frame->GetDatabase() : nullptr;
  const int set = db != nullptr && db->IsConnected() && db->DBType() == DB_SQLSERVER ? 0 : 1;
  m_highlighter->SetDialect(SessionDialect());
  if (set == m_keywordSet) return;
  m_keywordSet = set;
  // The ODBC words are the standard SQL set.
  if (set == 0) {
    m_highlighter->SetKeywords(kormdb::SqlServerReservedWords());
  } else {
    m_highlighter->SetKeywords(kormdb::OdbcReservedWords());
  }
}

void CSqlEditCtrl::Copy() {
  const QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) vantrel::ui::SetClipboardText(SelectedRawText().toStdString());
}

void CSqlEditCtrl::Cut() {
  if (isReadOnly() || !textCursor().hasSelection()) return;
  Copy();
  textCursor().removeSelectedText();
}

void CSqlEditCtrl::Paste() {
  if (isReadOnly()) return;
  const std::string text = vantrel::ui::GetClipboardText();
  if (!text.empty()) InsertRawText(QString::fromStdString(EditorText::FromCrLf(text)));
}

#pragma once
// The SQL editor: a line-numbered editor that runs its text (Ctrl+Enter) or
// the selection or statement at the caret (Ctrl+Shift+Enter), formats it
// (Ctrl+Q), saves and loads SQL files, asks about unsaved text when it closes
// and pops up the template completion list under the caret (Ctrl+Space). Its
// commands and their enabled states are reached through the command-target
// interface, by number. Read-only instances (the log, the procedure page)
// neither run nor reformat their text. UI thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <string>

#include "app/shell/WorkerThread.h"
#include "app/workspace/CompletionContext.h"
#include "app/workspace/SqlFormatter.h"
#include "controls/RichEditCtrlEx.h"
#include "platform/docview/CommandTarget.h"
#include "platform/ui/FileChooser.h"

class EditorFind;
class QMenu;
class CTemplateListCtrl;
class QTimer;
class SqlHighlighter;

class CSqlEditCtrl : public CRichEditCtrlEx, public vantrel::docview::CommandTarget {
  Q_OBJECT

 public:
  explicit CSqlEditCtrl(QWidget* parent = nullptr);
  ~CSqlEditCtrl() override;

  // The editor's text exactly as it is, in UTF-8 with "\n" for an ordinary
  // line break (a lone CR, U+2028 or U+2029 read from a file stays itself).
  std::string Text() const;

  // Runs the whole text: every line break becomes " \r\n", the text goes to
  // the SQL history and then to the views with HINT_EXECUTE_SQL. Nothing
  // happens for an empty text or a read-only editor.
  void Execute();
  // The same with the selection, or without one with the statement at the caret.
  void ExecuteCurrent();
  // Reformats the whole text (see FormatSql) as one undoable change. A large
  // text is formatted on a worker and the result applied when it is ready,
  // unless the text was edited meanwhile (the edit wins; the result is
  // dropped). It is put in place a slice at a time, read-only meanwhile, as
  // a few document undo steps that Undo and Redo take back and redo
  // together, also a slice at a time.
  void Format();
  // True while a format runs on the worker or is put in place, undone or
  // redone.
  bool IsFormatting() const { return m_formatting; }
  // Undo and redo of the editor's commands and keys.
  void Undo();
  void Redo();
  // The right-click menu, whose undo and redo are the editor's own (a large
  // format comes back as one change there too). The caller owns it.
  QMenu* CreateContextMenu(const QPoint& position);

  // Saves the text as cp932 (UTF-8 with a BOM when a character does not fit)
  // with CR LF for each "\n" and every other character as it is, through a
  // temporary file that replaces the old one. Asks for a path when there is
  // none or saveAs is set. The file is written on a worker while the events
  // go on; a save started meanwhile writes after this one, and a format being
  // put in place is finished before the text is taken. True when saved
  // (the modified flag is cleared unless the text changed during the write);
  // false when the user cancelled the chooser or writing failed (then a
  // message with the system's text was shown, the old file and the modified
  // flag stay as they were; see LastSaveFailed).
  bool SaveFile(bool saveAs);
  // Where the SQL file choosers start, and the file types they offer.
  static std::string SqlFolder();
  static std::vector<vantrel::ui::FileFilter> SqlFileFilters();
  bool LastSaveFailed() const { return m_lastSaveFailed; }
  // The whole text, as RawText gives it, taken a stretch at a time with the
  // events processed in between, and again when it changed meanwhile. False
  // when the editor went away meanwhile (then nothing of it may be touched).
  bool TakeText(QString& text);
  // Replaces the text with the file's (UTF-8 or cp932): a CR LF pair or LF
  // becomes "\n", a lone CR stays (saving writes it back); the text then
  // ends with a line break. False, with text and path unchanged, when the
  // file cannot be read; a file in neither encoding or too large for memory
  // also shows a message. The file is read and decoded on a worker and the
  // text put in a slice at a time while the events go on; the editor is
  // read-only and says it is loading until then (IsLoading).
  bool LoadFile(const std::string& path);
  bool IsLoading() const { return m_loading; }
  std::string GetFilePath() const { return m_strFilePath; }
  // Largest file LoadFile accepts; 0 (the default) derives it from the
  // memory available now.
  void SetLoadLimit(std::uint64_t bytes) { m_loadLimit = bytes; }

  // Opens or refreshes the completion list under the caret, with the row
  // whose insert text starts with the caret line's text selected. With a
  // database it offers the names that fit the caret as well (tables after
  // FROM and the like, a table's columns after "name."), narrowed to the
  // name being typed; names still being read join the list when they arrive.
  void ShowTemplateList();
  CTemplateListCtrl* TemplateList() const { return m_wndTemplateList; }
  // The completion list hands its chosen insert text here: a template's
  // (kind 1) replaces the word before the caret (after the line's last
  // space), a name's (kind 2) the name being typed, as one undoable change.
  // Text from any other sender is ignored (false).
  bool OnCopyData(QObject* sender, unsigned long kind, const std::string& text);

  SqlHighlighter* Highlighter() const { return m_highlighter; }
  // Find and replace (Ctrl+F, Ctrl+H, F3) with its bar under the text.
  EditorFind* Find() const { return m_find; }
  // Colours keywords of the session's reserved words for its database type,
  // or the standard set when it is not connected or has no set of its own,
  // and reads literals and comments the way the session's back end does.
  void UpdateKeywords();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void RegisterCommands();
  // The command bound to a key press, or 0.
  int CommandForKey(const QKeyEvent* event) const;
  void Run(const QString& sql);
  // The caret line's text from its start up to the caret.
  QString CaretPrefix() const;
  // What the completion list offers at the caret; Nothing (templates only)
  // without a database.
  CompletionContext CompletionAtCaret() const;
  void Copy();
  void Cut();
  void Paste();
  // Puts the worker's formatted text (of lines lines) in place of the text
  // it was made from, piece by piece at cuts, unless the text changed since
  // revision.
  void ApplyFormat(const QString& formatted, const std::vector<TextCut>& cuts, int lines,
                   std::uint64_t revision);
  // Runs slice now and then from the event loop until it returns true, the
  // editor read-only meanwhile; then done.
  void RunSliced(std::function<bool()> slice, std::function<void()> done);
  // Undo (back) or redo of one step; the document steps of a large format
  // are taken back or redone together, a slice at a time.
  void StepFormat(bool back);
  void OnSliceTimer();
  // Replaces the text by text (of lines lines), a slice at a time with the
  // events processed in between; no undo step. False when the editor went
  // away meanwhile (then nothing of it may be touched).
  bool FillInSlices(const QString& text, int lines);

  std::string m_strFilePath;
  CTemplateListCtrl* m_wndTemplateList = nullptr;
  SqlHighlighter* m_highlighter = nullptr;
  EditorFind* m_find = nullptr;
  std::uint64_t m_loadLimit = 0;
  bool m_lastSaveFailed = false;
  int m_keywordSet = -2;
  // Counts the changes of the text, so that a result made from an older
  // text can be told apart.
  std::uint64_t m_revision = 0;
  CWorkerThread m_formatWorker;
  bool m_formatting = false;
  QTimer* m_sliceTimer = nullptr;
  std::function<bool()> m_slice;
  std::function<void()> m_sliceDone;
  bool m_sliceWasReadOnly = false;
  // The document undo steps of the last format or replace all: the undo
  // stack's size (in the document's count) before and after them, how many
  // slices made them,
  // and the line counts of the text before and after, for the gutter.
  struct FormatSteps {
    int bottom = -1;
    int top = -1;
    int slices = 0;
    bool undone = false;
    int linesBefore = 0;
    int linesAfter = 0;
  } m_formatSteps;
  bool m_loading = false;
  // Set while a save's write runs; a later save waits for it.
  std::shared_ptr<std::atomic<bool>> m_saveRunning;
};

#pragma once
// The SQL editor: a line-numbered editor that runs its text (Ctrl+Enter) or
// the selection or statement at the caret (Ctrl+Shift+Enter), formats it
// (Ctrl+Q), saves and loads SQL files, asks about unsaved text when it closes
// and pops up the template completion list under the caret (Ctrl+Space). Its
// commands and their enabled states are reached through the command-target
// interface, by number. Read-only instances (the log, the procedure page)
// neither run nor reformat their text. UI thread only.

#include <cstdint>
#include <string>

#include "controls/RichEditCtrlEx.h"
#include "platform/docview/CommandTarget.h"

class CTemplateListCtrl;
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
  // Reformats the whole text (see FormatSql) as one undoable change.
  void Format();

  // Saves the text as cp932 (UTF-8 with a BOM when a character does not fit)
  // with CR LF for each "\n" and every other character as it is, through a
  // temporary file that replaces the old one. Asks for a path when there is
  // none or saveAs is set. True when saved; false when the user cancelled the
  // chooser or writing failed (then a message with the system's text was
  // shown, the old file and the modified flag stay as they were; see
  // LastSaveFailed).
  bool SaveFile(bool saveAs);
  bool LastSaveFailed() const { return m_lastSaveFailed; }
  // Replaces the text with the file's (UTF-8 or cp932): a CR LF pair or LF
  // becomes "\n", a lone CR stays (saving writes it back); the text then
  // ends with a line break. False, with text and path unchanged, when the
  // file cannot be read; a file in neither encoding or too large for memory
  // also shows a message.
  bool LoadFile(const std::string& path);
  std::string GetFilePath() const { return m_strFilePath; }
  // Largest file LoadFile accepts; 0 (the default) derives it from the
  // memory available now.
  void SetLoadLimit(std::uint64_t bytes) { m_loadLimit = bytes; }

  // Opens or refreshes the completion list under the caret, with the row
  // whose insert text starts with the caret line's text selected.
  void ShowTemplateList();
  CTemplateListCtrl* TemplateList() const { return m_wndTemplateList; }
  // The completion list hands its chosen insert text here (kind 1): the
  // word before the caret (after the line's last space) is replaced by it as
  // one undoable change. Text from any other sender is ignored (false).
  bool OnCopyData(QObject* sender, unsigned long kind, const std::string& text);

  SqlHighlighter* Highlighter() const { return m_highlighter; }
  // Colours keywords of the session's reserved words for its database type,
  // or the standard set when it is not connected or has no set of its own,
  // and reads literals and comments the way the session's back end does.
  void UpdateKeywords();

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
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
  void Copy();
  void Cut();
  void Paste();

  std::string m_strFilePath;
  CTemplateListCtrl* m_wndTemplateList = nullptr;
  SqlHighlighter* m_highlighter = nullptr;
  std::uint64_t m_loadLimit = 0;
  bool m_lastSaveFailed = false;
  int m_keywordSet = -2;
};

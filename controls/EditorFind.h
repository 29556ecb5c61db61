#pragma once
// Find and replace for a line-numbered editor, with a FindBar under its text.
//
// Keys (the editor's own while it or its bar has the focus, so a window-wide
// shortcut on the same key does not take them): Ctrl+F opens the bar, with
// the selection as the text to find when it lies on one line; Ctrl+H opens
// it with the replace row (find only in a read-only editor); F3 and
// Shift+F3 go to the next and previous match, also with the bar closed (the
// last search); Escape in the bar closes it and gives the editor the focus.
//
// The text is searched line by line in slices of a few milliseconds from the
// event loop, so a key costs about the same in a 10 MB text as in a small
// one; the count of matches grows as the slices go. Every match on screen is
// marked with a background colour; the current one is selected and scrolled
// into view. Searching wraps round at either end, and says so.
//
// A replace puts the replacing text in place of the selected match and goes
// to the next one. Replace all is one step for the user: the whole new text
// is worked out on a worker for a large text, then put in place in pieces,
// one for the matches of a line (TextCuts.h), a slice at a time, the editor
// read-only meanwhile; the caret and the view stay on the text they were on,
// and no matches are marked until the search has run again. Each
// slice is a document undo step of its own, so that taking it back never
// freezes the window; ReplacedInSteps names them, and the editor undoes and
// redoes them together.
//
// UI thread only.

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include <QObject>
#include <QString>
#include <QTimer>

#include "controls/TextSearch.h"

class FindBar;
class LineNumberedEdit;
class QAction;
class QKeyEvent;
class QTextCursor;

class EditorFind : public QObject {
  Q_OBJECT

 public:
  // A match in the editor: its document position and length.
  struct Match {
    int position = 0;
    int length = 0;
  };

  // Adds the bar and the keys to editor, which owns this object.
  explicit EditorFind(LineNumberedEdit* editor);
  ~EditorFind() override;

  FindBar* Bar() const { return m_bar; }

  // Ctrl+F (replace false) and Ctrl+H.
  void Open(bool replace);
  // Hides the bar, removes the marks and gives the editor the focus.
  void Close();
  // F3 and Shift+F3: the next or previous match from the selection, with the
  // bar's text or else the last search; opens the bar when there is none.
  void FindNext();
  void FindPrevious();
  // Replaces the selected match, if the selection is one, and goes to the
  // next match. Nothing in a read-only editor.
  void Replace();
  // Replaces every match as one undo step; see the class comment. Nothing in
  // a read-only editor or while one runs.
  void ReplaceAll();

  // The matches found so far, in text order.
  const std::vector<Match>& Matches() const { return m_matches; }
  // The index of the selected match, or -1.
  int CurrentMatch() const { return m_current; }
  // True when the whole text has been searched for the current search.
  bool IsComplete() const { return m_scanDone; }
  // True while a replace all runs (the editor is read-only meanwhile).
  bool IsReplacingAll() const { return m_replaceAll != nullptr; }
  // The number of marks on screen now.
  int MarkCount() const { return m_markCount; }

 signals:
  // A short message for the status bar: a search that wrapped round, a
  // replace all that finished.
  void Notice(const QString& text);
  // A replace all put in place as document undo steps: the undo stack's size
  // before (bottom) and after (top) them, and how many there are.
  void ReplacedInSteps(int bottom, int top, int steps);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ReplaceAllState;
  enum class Step { None, Next, Previous };

  // The bar's search, compiled; an invalid one shows the error.
  void OnSearchChanged();
  // Starts the search over from the first line.
  void Restart();
  // Searches lines for up to budgetMs.
  void ScanSlice(qint64 budgetMs);
  void OnScanTimer();
  // Moves to the match that Step asks for once the lines it needs are
  // searched.
  void ResolveStep();
  void Go(Step step);
  void Select(int index, bool wrapped);
  void ShowCount();
  // Marks the matches on screen, unless nothing they depend on changed.
  void RefreshMarks(bool force = false);
  void ClearMarks();
  void OnContentsChange(int position, int removed, int added);
  // The QAction of a key the editor handles itself, or null.
  QAction* ActionForKey(const QKeyEvent* event) const;
  bool IsWritable() const;
  // Replace all: taking the text a stretch at a time, working out the
  // changes and putting them in place.
  void ReplaceAllSlice();
  void ApplyReplacements();
  void FinishReplaceAll(int count);

  LineNumberedEdit* m_editor;
  FindBar* m_bar;
  QAction* m_findAction;
  QAction* m_replaceAction;
  QAction* m_nextAction;
  QAction* m_previousAction;

  TextSearch m_search;
  std::vector<Match> m_matches;
  // The next line to search and where it starts; done when past the end.
  int m_scanBlock = 0;
  int m_scannedTo = 0;
  bool m_scanDone = true;
  bool m_stale = false;
  int m_current = -1;
  bool m_wrapped = false;
  // Said after the count when the last move wrapped round.
  QString m_wrapNote;
  // The outcome of the last replace all, said in place of the count.
  QString m_resultNote;
  // Where a search typed in the bar looks from: the caret when the bar
  // opened, then the match last selected.
  int m_origin = 0;
  Step m_step = Step::None;
  int m_stepFrom = 0;
  QTimer m_scanTimer;
  QTimer m_marksTimer;
  // What the marks on screen were made from: the document range and the
  // version of the matches, which changes whenever those on screen may have.
  int m_markedFirst = -1;
  int m_markedLast = -1;
  std::uint64_t m_markedVersion = 0;
  std::uint64_t m_matchesVersion = 1;
  int m_markCount = 0;
  // The document's revision last seen: a change that leaves it alone only
  // recoloured the text.
  std::uint64_t m_revision = 0;

  std::unique_ptr<ReplaceAllState> m_replaceAll;
  QTimer m_replaceTimer;
  std::thread m_worker;
};

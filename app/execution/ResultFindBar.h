#pragma once
// CResultFindBar: the small find bar under the result grid. It finds a text
// in the cells as they show (CGridFind), from the grid's current cell on,
// forward or back, wrapping round at the end with a note; a match becomes
// the current cell and is scrolled into view. The search runs in slices on
// the UI thread between the window's events, so rows may keep arriving
// meanwhile; "検索中..." shows while it runs, and Escape, the close button or
// Stop ends it. Escape in the bar also closes it.
//
// UI thread only.

#include <chrono>
#include <string>

#include <QBasicTimer>
#include <QWidget>

#include "app/execution/GridFind.h"

class CMarkListCtrl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CResultFindBar : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kSearchingText = "検索中...";
  static constexpr const char* kWrappedForwardText = "末尾まで検索したので、先頭に戻りました。";
  static constexpr const char* kWrappedBackwardText = "先頭まで検索したので、末尾に戻りました。";
  static constexpr const char* kNotFoundFormat = "「%s」は見つかりませんでした。";
  static constexpr const char* kStoppedText = "検索を中止しました。";

  explicit CResultFindBar(CMarkListCtrl* list, QWidget* parent = nullptr);
  ~CResultFindBar() override;

  // Shows the bar with its text selected and focused.
  void Open();
  // Ends a search and hides the bar; the grid gets the focus back.
  void Close();
  // Starts a search from the grid's current cell (see the file comment); a
  // search still running is replaced. With no text the bar opens instead.
  void FindNext() { Find(true); }
  void FindPrevious() { Find(false); }
  // Ends a search in progress, with the note that it was stopped; nothing
  // when none runs.
  void Stop();
  // Ends a search in progress without a note: the grid is about to lose rows
  // or columns.
  void Cancel();
  bool IsSearching() const { return m_find.IsActive(); }

  QLineEdit* TextEdit() const { return m_text; }
  QCheckBox* MatchCaseBox() const { return m_matchCase; }
  QToolButton* NextButton() const { return m_next; }
  QToolButton* PreviousButton() const { return m_previous; }
  QToolButton* CloseButton() const { return m_close; }
  // The note beside the buttons: searching, wrapped, not found, stopped.
  std::string Note() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  void Find(bool forward);
  void ContinueFind(std::chrono::milliseconds slice = std::chrono::milliseconds(8));
  void ShowNote(const std::string& text);

  CMarkListCtrl* m_list;
  QLineEdit* m_text;
  QCheckBox* m_matchCase;
  QToolButton* m_next;
  QToolButton* m_previous;
  QToolButton* m_close;
  QLabel* m_note;
  CGridFind m_find;
  QBasicTimer m_timer;
  std::string m_searched;  // the text of the last search
  bool m_forward = true;   // and its direction
};

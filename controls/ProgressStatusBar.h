#pragma once
// CProgressStatusBar: a status bar that can show a progress bar over one of
// its panes. Pane 0 is the message area; panes 1, 2, ... are the widgets
// added with AddPane, in order. The progress control is created hidden and
// follows its pane when the bar or the pane changes size. UI thread only.

#include <vector>

#include <QStatusBar>

class QProgressBar;

class CProgressStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit CProgressStatusBar(QWidget* parent = nullptr);

  // Adds a permanent pane at the right end; returns its index.
  int AddPane(QWidget* pane);
  // Shows the progress control over pane (hidden for -1, or an index
  // without a pane). Returns the pane it covered before (-1: hidden).
  int ShowProgressBar(int pane);
  QProgressBar* GetProgressBar() const { return m_progress; }

  // Forwarded to the progress control; the setters return the previous value
  // where the control's messages do.
  void SetRange(short lower, short upper);
  void SetRange32(int lower, int upper);
  void GetRange(int& lower, int& upper) const;
  int GetPos() const;
  int SetPos(int position);
  int OffsetPos(int delta);
  int SetStep(int step);
  int StepIt();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QRect PaneRect(int pane) const;
  void FollowPane();

  QProgressBar* m_progress = nullptr;
  int m_nProgressPane = -1;
  int m_step = 10;
  std::vector<QWidget*> m_panes;
};

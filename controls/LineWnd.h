#pragma once
// A stand-alone window of line numbers for an editor it does not own, placed
// by the caller beside it: the numbers count from 0, are not padded, and the
// caret's line is underlined; the other numbers are grey. It follows the
// editor's scrolling and typing by itself once attached. UI thread only.

#include <QPointer>
#include <QWidget>

class QPlainTextEdit;

class CLineWnd : public QWidget {
  Q_OBJECT

 public:
  explicit CLineWnd(QWidget* parent = nullptr);
  ~CLineWnd() override;

  // Follows editor from now on (null detaches) and repaints the numbers.
  void DrawLineNo(QPlainTextEdit* editor);
  // Sizes this window to the widest number of editor's lines; the caller
  // places it and the editor.
  void SetMarginFromLine(QPlainTextEdit* editor);
  int LineWidth() const { return m_nLineWidth; }
  // The numbers painted last time, first visible line first.
  const QList<int>& PaintedNumbers() const { return m_painted; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPointer<QPlainTextEdit> m_editor;
  int m_nLineWidth = 0;
  QList<int> m_painted;
};

#pragma once
// A plain-text editor with a gutter of line numbers at its left edge; the
// number of the caret's line is highlighted. The base of CRichEditCtrlEx and
// CEditEx, which differ only in the margins around the text.
//
// The gutter is a child widget painted from the editor's visible blocks on
// every paint, and the editor repaints or scrolls it whenever its viewport
// changes (typing, scrolling, the wheel, a drag, a resize), so the numbers
// always match the lines on screen. Only visible blocks are painted.
//
// Every line on screen is a line of the text with its own number: Shift+Enter
// breaks the line as Enter does, and text typed, pasted or dropped in holds
// each of its line breaks as a line of its own (see EditorText, which also
// keeps the characters exactly as they are). UI thread only.

#include <vector>

#include <QFont>
#include <QPlainTextEdit>
#include <QString>

class QMimeData;

class LineNumberedEdit : public QPlainTextEdit {
  Q_OBJECT

 public:
  // One painted row of the gutter: the line number shown, where its row lies
  // (viewport y) and whether it is the caret's line.
  struct GutterRow {
    int number = 0;
    int top = 0;
    int height = 0;
    bool current = false;
  };

  explicit LineNumberedEdit(QWidget* parent = nullptr);
  ~LineNumberedEdit() override;

  // Shows (non-zero) or hides the gutter; the text moves accordingly.
  void SetLineShow(int show);
  int GetLineShow() const { return m_bLineShow; }
  // Makes font the editor's font for the text and the numbers; the gutter
  // width follows it. redraw: repaint at once.
  void SetFont(const QFont& font, int redraw = 1);
  const QFont& EditorFont() const { return m_font; }
  // line = caret line (from 0); position = start of the selection (from 0).
  void CharFromPos(int& line, int& position) const;
  // Set on every change of the text; never cleared here.
  bool IsModified() const { return m_bModified != 0; }
  void SetModified(bool modified) { m_bModified = modified ? 1 : 0; }

  // The text, or the selection, exactly as it is (EditorText's editor form:
  // "\n" for an ordinary line break). toPlainText changes characters.
  QString RawText() const;
  QString SelectedRawText() const;
  // Replaces the whole text (editor form) without an undo step and puts the
  // caret at the start; sets the modified flag as every change does.
  void SetRawText(const QString& text);
  // Puts text (editor form) in place of the selection as one undoable change
  // and leaves the caret after it.
  void InsertRawText(const QString& text);

  // Sizes the gutter for at least lines lines (0: for the text's own count)
  // until called again. A gutter that widens narrows the text area, and Qt
  // then lays every line out again: on a text of 100,000 lines that takes
  // longer than a frame. A caller that is about to put in a large text of a
  // known length widens the gutter once beforehand, while the text is short.
  void ReserveGutterLines(int lines);
  // Gutter width in pixels (0 while hidden).
  int GutterWidth() const { return m_bLineShow ? m_nLineWidth : 0; }
  // Digits every number of a text of lineCount lines shows: at least 4.
  static int NumberDigits(int lineCount);
  // number zero-padded on the left to digits characters.
  static QString NumberText(int number, int digits);
  // The rows the gutter paints now, first visible line first.
  std::vector<GutterRow> GutterRows() const;
  // The first number the gutter painted last time, -1 before any paint. Lets
  // a caller see that the painted numbers follow the view.
  int LastPaintedFirstNumber() const { return m_lastPaintedFirst; }
  QWidget* Gutter() const;
  // Recomputes the gutter width and repaints the numbers.
  void DrawLineNo();
  // Keeps bar (a child of the editor; null for none) along the bottom of the
  // text, above the horizontal scroll bar, for as long as it is visible; the
  // text area gives up its height.
  void SetBottomBar(QWidget* bar);

 protected:
  // The viewport margins for a gutter of width (0 when hidden). The rich
  // editor leaves 2 pixels between gutter and text.
  virtual QMargins TextMargins(int gutterWidth) const;

  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Copying and dragging out give the selection exactly; pasting and
  // dropping in go through InsertRawText, a CR LF pair being one line break.
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

  int m_bModified = 0;
  int m_nCurLine = -1;
  int m_bLineShow = 0;
  int m_nLineWidth = 0;
  QFont m_font;

 private:
  class GutterArea;
  friend class GutterArea;

  void PaintGutter(QPaintEvent* event);
  void UpdateGutterWidth();
  void OnUpdateRequest(const QRect& rect, int dy);
  // Applies the viewport margins and places the gutter and the bottom bar.
  void ApplyMargins();
  bool eventFilter(QObject* watched, QEvent* event) override;

  GutterArea* m_gutter = nullptr;
  // The fixed-pitch default font waits for the first polish (see the constructor).
  bool m_defaultFontPending = true;
  int m_lastPaintedFirst = -1;
  int m_appliedWidth = -1;
  QWidget* m_bottomBar = nullptr;
  int m_reservedLines = 0;
};

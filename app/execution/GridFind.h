#pragma once
// CGridFind: a search for a text in the cells of a result grid, done in
// slices so that the UI thread can run one over ten million rows without
// freezing the window. A cell matches when the text it shows (its line
// breaks as one space each, as the grid draws it) holds the text searched
// for; without matchCase ASCII letters match either case, other characters
// only themselves. Cells are visited row by row, left to right (right to
// left going back), from the cell after the start cell round to the start
// cell itself, so every cell is seen once and a search wraps at the end.
//
// UI thread only, like the model it reads: the rows it visits are those the
// model shows when the search begins; its owner cancels it before rows are
// removed or columns change (rows appended meanwhile are left out).

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMarkListModel;

class CGridFind {
 public:
  struct Match {
    int row = -1;
    int column = -1;
    // The search went past the last cell (the first, going back) to find it.
    bool wrapped = false;
  };

  // Begins a search for text in model, forward or back, from the cell next to
  // (row, column); a start outside the grid begins at the first cell (the
  // last, going back) instead. An empty text, or a grid without cells, gives
  // a search that is over at once without a match.
  void Begin(const CMarkListModel& model, std::string_view text, bool matchCase, bool forward, int row, int column);
  // Searches until deadline. True once the search is over: Found() then holds
  // the match, or nothing when no cell matches.
  bool Continue(std::chrono::steady_clock::time_point deadline);
  // Drops the search; Found() holds nothing.
  void Cancel();
  // True between Begin and the end of the search (or Cancel).
  bool IsActive() const { return m_model != nullptr; }
  const std::optional<Match>& Found() const { return m_found; }

  // The text a cell shows, with its ASCII letters lowered when fold, appended
  // to out: CR LF, a lone CR or LF, and the line and paragraph separators
  // each become one space.
  static void AppendShownText(std::string_view cell, bool fold, std::string& out);

 private:
  bool Matches(std::string_view cell);

  const CMarkListModel* m_model = nullptr;
  std::string m_needle;
  bool m_matchCase = false;
  bool m_forward = true;
  int m_columns = 0;
  std::int64_t m_total = 0;  // cells to visit
  std::int64_t m_first = 0;  // index of the first one (row * columns + column)
  std::int64_t m_visited = 0;
  std::optional<Match> m_found;
  // The row last decoded, and its cells.
  int m_row = -1;
  std::vector<std::string_view> m_texts;
  std::vector<int> m_marks;
  std::string m_shown;
};

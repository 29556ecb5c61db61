/*
 * Runs the grid search in slices: Begin prepares the needle and fixes the first index and the cell
 * count, and Continue walks linear cell indexes (row * columns + column) from m_first, wrapping at
 * m_total, until a match, the last cell or the deadline. Progress is kept in m_visited, so
 * Continue can be called again with a new deadline until it returns true. Needle and cells both
 * pass through AppendShownText with the same folding, so a match is a plain byte substring search.
 */
#include "app/execution/GridFind.h"

#include "app/execution/MarkListModel.h"

namespace {

// U+2028 LINE SEPARATOR and U+2029 PARAGRAPH SEPARATOR in UTF-8.
bool IsSeparatorAt(std::string_view text, std::size_t i) {
  // All three bytes must lie inside text; a cut-off sequence at the end is copied as it is.
  return i + 2 < text.size() && text[i] == '\xE2' && text[i + 1] == '\x80' &&
         (text[i + 2] == '\xA8' || text[i + 2] == '\xA9');
}

}  // namespace

void CGridFind::AppendShownText(std::string_view cell, bool fold, std::string& out) {
  for (std::size_t i = 0; i < cell.size(); ++i) {
    const char c = cell[i];
    if (c == '\r') {
      // The line feed or separator after it gives the one space.
      if (i + 1 < cell.size() && (cell[i + 1] == '\n' || IsSeparatorAt(cell, i + 1))) continue;
      out.push_back(' ');
    } else if (c == '\n') {
      out.push_back(' ');
    } else if (c == '\xE2' && IsSeparatorAt(cell, i)) {
      out.push_back(' ');
      i += 2;
    } else if (fold && c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else {
      out.push_back(c);
    }
  }
}

void CGridFind::Begin(const CMarkListModel& model, std::string_view text, bool matchCase, bool forward, int row,
                      int column) {
  Cancel();
  m_needle.clear();
  // The searched text is compared with what cells show, folded alike.
  AppendShownText(text, !matchCase, m_needle);
  m_matchCase = matchCase;
  m_forward = forward;
  m_columns = model.GetColumnCount();
  m_total = static_cast<std::int64_t>(model.GetItemCount()) * m_columns;
  m_visited = 0;
  m_row = -1;
  // With nothing to find or no cells m_model stays null, so IsActive is false and Continue returns
  // true at once without a match.
  if (m_needle.empty() || m_total == 0) return;
  m_model = &model;
  const bool inside = row >= 0 && row < model.GetItemCount() && column >= 0 && column < m_columns;
  if (!inside) {
    m_first = forward ? 0 : m_total - 1;
    return;
  }
  const std::int64_t start = static_cast<std::int64_t>(row) * m_columns + column;
  // E.g. 3 columns, start (1,2): start is 5, so forward begins at 6 and back at 4; the start cell
  // comes last. m_first may be m_total or -1, which Continue wraps.
  m_first = forward ? start + 1 : start - 1;
}

bool CGridFind::Matches(std::string_view cell) {
  // The shown text is never longer than the cell's bytes, so a shorter cell cannot match.
  if (cell.size() < m_needle.size()) return false;
  m_shown.clear();
  AppendShownText(cell, !m_matchCase, m_shown);
  return m_shown.find(m_needle) != std::string::npos;
}

bool CGridFind::Continue(std::chrono::steady_clock::time_point deadline) {
  if (m_model == nullptr) return true;
  // Cells between looks at the clock: a cell is far cheaper than a call to it.
  constexpr int kCellsPerClockCheck = 2048;
  int sinceCheck = 0;
  // Rows are decoded afresh in each slice: the model may have changed between.
  m_row = -1;
  while (m_visited < m_total) {
    // E.g. 10 cells, m_first 8, forward: visits 8 and 9, then 10 and 11 wrap to 0 and 1 with
    // wrapped set.
    std::int64_t index = m_forward ? m_first + m_visited : m_first - m_visited;
    const bool wrapped = index >= m_total || index < 0;
    if (index >= m_total) index -= m_total;
    if (index < 0) index += m_total;
    ++m_visited;
    const int row = static_cast<int>(index / m_columns);
    const int column = static_cast<int>(index % m_columns);
    if (row != m_row) {
      m_row = row;
      // A row the model cannot give is searched as empty cells: it never matches but still counts
      // as visited.
      if (!m_model->GetRowCells(row, m_columns, m_texts, m_marks)) {
        m_texts.assign(static_cast<std::size_t>(m_columns), std::string_view());
      }
    }
    if (Matches(m_texts[static_cast<std::size_t>(column)])) {
      m_found = Match{row, column, wrapped};
      m_model = nullptr;
      return true;
    }
    if (++sinceCheck >= kCellsPerClockCheck) {
      sinceCheck = 0;
      // m_visited already points at the next cell, so the next call resumes there.
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
  }
  m_model = nullptr;
  return true;
}

void CGridFind::Cancel() {
  m_model = nullptr;
  m_found.reset();
  m_row = -1;
}

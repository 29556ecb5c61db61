#pragma once
// The fixed library of SQL snippets that the editor's completion list offers:
// each row has the text put into the editor and the text the list shows.
// Constant data, any thread.

#include <cstddef>
#include <span>

// One row of the template table. Texts are UTF-8.
struct SQLTEMPLATE {
  const char* insertText;
  const char* shownText;
};

// The 137 rows in their fixed order: transactions, definitions, data
// manipulation and clauses, logins and permissions, operators, then the
// aggregate, string, date, conversion and mathematical functions.
std::span<const SQLTEMPLATE> SqlTemplates();

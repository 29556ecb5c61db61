#pragma once
// How a name from the catalog goes into the editor: as it is when the back
// end reads it back unchanged as a plain identifier, otherwise quoted in the
// back end's form (brackets or double quotes, as the object tree quotes).
// Any thread.

#include <string>
#include <string_view>

#include "db/SqlDialect.h"
#include "db/SqlNames.h"

// True when name must be quoted for dialect: it is no plain identifier (a
// letter or '_' first, then letters, digits and '_'), it is a reserved word,
// or it holds an upper-case letter on PostgreSQL, which folds plain names to
// lower case. Letters beyond ASCII (Japanese names) count as letters on the
// back ends that take them unquoted; with no known back end they are quoted.
bool NameNeedsQuotes(std::string_view name, kormdb::SqlDialect dialect);

// name as the completion list inserts it.
std::string CompletionInsertText(std::string_view name, kormdb::SqlDialect dialect, sqlnames::QuoteStyle style);

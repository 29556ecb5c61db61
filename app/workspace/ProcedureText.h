#pragma once
// The text of a stored procedure, read with the server's sp_helptext, for
// the procedure page and the reproduction script.

#include <string>

class CAdoDatabase;

// Runs sp_helptext with name as a string literal and sets text to the
// "Text" values of every row in order, with nothing between them (the rows
// carry their own line ends; a Null adds nothing). False, with text empty,
// when no record set came back; the session's error text says why. The
// caller's thread must be the only one using the session.
bool GetProcedureText(CAdoDatabase& database, const char* name, std::string& text);

#pragma once
// The texts of the reproduction script: a column's type name and the value
// texts of an insert line. Every value is written so that the server reads
// back the same value: integers and decimals exactly, floating values with as
// many digits as their round trip needs, binary as 0x and hex, GUIDs and
// dates as quoted literals. Any thread (plain functions).

#include <string>

#include "db/ado/Variant.h"

namespace admin {

// The SQL type name of an ADO type code, as the property pages show it; the
// varchar family carries length.
std::string GeneratorTypeName(int type, const std::string& length);

// The text of one value between the separators of an insert line.
std::string InsertValueText(const ado::Variant& value);

// A floating value: "%f" when that reads back as the same value, otherwise
// the shortest text that does (1e-09, 0.1234567890123). NaN and the
// infinities, which have no numeric literal, become quoted words.
std::string FloatText(double value);
std::string FloatText(float value);

// A currency amount exactly, from its plain text (up to four decimals), with
// the six decimals "%f" gives: 12.34 becomes 12.340000.
std::string CurrencyText(const std::string& amount);

// A date as a quoted literal that SQL Server reads the same way whatever its
// language and date-order settings: 'yyyy-mm-ddThh:mm:ss' with the fraction
// of a second when there is one.
std::string DateText(const ado::DateTime& date);

}  // namespace admin

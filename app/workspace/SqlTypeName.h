#pragma once
// The SQL type name the property pages and the reproduction script show for
// a field type code of the data access layer (ADO's DataTypeEnum numbers).

#include <string>

// Sets out to the name of type. length is used only by the varchar family
// (200 to 203): "varchar(<length>)" with a length text, "varchar" without
// one (null). An unknown code gives "<UNKNOW>". Any thread.
void GetSqlTypeName(std::string& out, int type, const char* length);

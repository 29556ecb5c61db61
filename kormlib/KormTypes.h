#pragma once
// The Windows integer types the library's callers use. BOOL is a plain int:
// non-zero is true. ODBC's headers define BOOL as a macro for int, which is
// the same type, so whichever comes first wins without a clash.

#ifndef BOOL
using BOOL = int;
#endif

#ifndef TRUE
inline constexpr int TRUE = 1;
#endif
#ifndef FALSE
inline constexpr int FALSE = 0;
#endif

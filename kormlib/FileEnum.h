#pragma once
// Existence test and wildcard listing of files.

#include "kormlib/KormTypes.h"
#include "platform/core/FileFind.h"

// Called by EnumFiles for each file: an ignored value (always 0), the file's
// find data (cFileName is the name without folder) and the caller's data.
// Returning FALSE stops the listing.
using EnumFilesCallback = BOOL (*)(int ignored, const vantrel::files::FindData* findData, void* userData);

// TRUE when path names an existing file that is not a folder. Any thread.
BOOL IsFileExsist(const char* path);

// Calls callback for every file (not folder) in the folder part of pattern
// whose name matches its last part ("/base/*.lsd": '*' any run of characters,
// '?' one character, ASCII case ignored), in name order. Returns the number of
// files handed to the callback: 0 when nothing matched, when the folder is
// missing or unreadable, or when callback or pattern is null. Any thread.
int EnumFiles(EnumFilesCallback callback, const char* pattern, void* userData);

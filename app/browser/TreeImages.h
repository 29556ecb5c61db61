#pragma once
// The object tree's seven pictures, drawn at 16 x 16 in the order of their
// image indexes (kImage...). UI thread only.

#include <QIcon>

inline constexpr int kImageDatabase = 0;    // roots of tables, system tables, views
inline constexpr int kImageTable = 1;       // every table, system table and view
inline constexpr int kImageSqlFile = 2;     // the SQL files root and every SQL file
inline constexpr int kImageFolder = 3;      // a folder
inline constexpr int kImageFolderOpen = 4;  // a selected folder
inline constexpr int kImageProcedures = 5;  // the procedures root
inline constexpr int kImageProcedure = 6;   // every stored procedure
inline constexpr int kTreeImageCount = 7;

// The picture of an image index (a null icon for an index out of range);
// drawn anew on each call, so callers keep the icons they use.
QIcon TreeImage(int index);

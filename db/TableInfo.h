#pragma once
// One table of the catalog as CAdoDatabase::GetTables reads it. The session
// creates and owns these records; see CAdoDatabase::GetTableInfo.

// Kinds stored in tagTABLEINFO::nKind.
enum : int {
  TABLE_KIND_OTHER = 0,
  TABLE_KIND_TABLE = 1,
  TABLE_KIND_SYSTEM = 2,
  TABLE_KIND_VIEW = 3,
};

struct tagTABLEINFO {
  char szCatalog[256];  // left empty
  char szOwner[256];    // left empty by GetTables
  char szName[256];     // TABLE_NAME, cut to 255 bytes
  int nKind;            // TABLE_KIND_*
};

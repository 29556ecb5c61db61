#pragma once
// The columns of one table as CAdoDatabase::GetColumnInfo reads them from the
// columns schema rowset.

#include <memory>
#include <vector>

// One column. Plain record; copied into a CColumnInfo.
struct tagCOLUMNINFO {
  char szName[256];  // COLUMN_NAME, cut to 255 bytes
  int nType;         // DATA_TYPE: the data access layer's type code (ado::DataTypeEnum)
  int bKey;          // non-zero for a key column; GetColumnInfo leaves it 0
  int bNullable;     // 1 when the column accepts Null
  int nLength;       // maximum length in characters; 0 when the schema gives Null
};

// An ordered collection of column records that it owns. The caller that
// receives one from GetColumnInfo owns it and deletes it. One thread at a time.
class CColumnInfo {
 public:
  CColumnInfo();
  virtual ~CColumnInfo();

  CColumnInfo(const CColumnInfo&) = delete;
  CColumnInfo& operator=(const CColumnInfo&) = delete;

  // Appends a copy of the record; the caller's record stays the caller's.
  // A null record is ignored.
  void AddInfo(const tagCOLUMNINFO* pInfo);
  // The stored record at a 0-based index, valid as long as this collection;
  // null for an index outside 0 .. GetSize() - 1.
  tagCOLUMNINFO* GetInfo(int nIndex) const;
  // Number of records.
  int GetSize() const;

 private:
  std::vector<std::unique_ptr<tagCOLUMNINFO>> m_arrInfo;
};

/*
 * Holds copies of column records in the order they were added, each in its own heap block, so that
 * pointers from GetInfo stay valid while more records are added.
 */
#include "db/ColumnInfo.h"

CColumnInfo::CColumnInfo() = default;

CColumnInfo::~CColumnInfo() = default;

void CColumnInfo::AddInfo(const tagCOLUMNINFO* pInfo) {
  if (pInfo == nullptr) return;
  m_arrInfo.push_back(std::make_unique<tagCOLUMNINFO>(*pInfo));
}

tagCOLUMNINFO* CColumnInfo::GetInfo(int nIndex) const {
  if (nIndex < 0 || nIndex >= GetSize()) return nullptr;
  return m_arrInfo[static_cast<size_t>(nIndex)].get();
}

int CColumnInfo::GetSize() const { return static_cast<int>(m_arrInfo.size()); }

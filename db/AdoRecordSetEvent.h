#pragma once
// Exported for callers that name it; it has no data and no behaviour.

class CAdoRecordSetEvent {
 public:
  CAdoRecordSetEvent& operator=(const CAdoRecordSetEvent&) = default;
};

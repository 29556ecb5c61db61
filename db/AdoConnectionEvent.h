#pragma once
// Exported for callers that name it; it has no data and no behaviour.

class CAdoConnectionEvent {
 public:
  CAdoConnectionEvent& operator=(const CAdoConnectionEvent&) = default;
};

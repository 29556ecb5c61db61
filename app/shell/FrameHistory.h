#pragma once
// The SQL history as the parts add to it. UI thread only.

class FrameHistory {
 public:
  // Records one executed SQL text; false when that failed.
  virtual bool AddHistory(const char* sql) = 0;

 protected:
  ~FrameHistory() = default;
};

#pragma once
// What the object and scene editors ask of the preset libraries and texture editors above them.
// The null form beeps and opens nothing, so an editor works before those exist.
#include <cstdint>

class CEditorPeers {
 public:
  virtual ~CEditorPeers() = default;
};

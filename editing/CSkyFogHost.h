#pragma once
// What sky and fog undo asks of the sky & fog palette: copies of the global sky settings (kept
// as opaque snapshots), storing a snapshot as the global settings, and writing the global
// settings into the sky without recording a new action.
#include <cstdint>

class CSkySnapshot {
 public:
  virtual ~CSkySnapshot() = default;
};

class CSkyFogHost {
 public:
  // Null when no copy can be made.
  virtual CSkySnapshot* CaptureSettings() = 0;
  virtual void StoreSettings(const CSkySnapshot& settings) = 0;
  virtual int32_t WriteSky() = 0;

 protected:
  ~CSkyFogHost() = default;
};

#pragma once
// What sky and fog undo asks of the sky it works on: copies of the sky's settings (kept as opaque
// snapshots), storing a snapshot as the settings to write, and writing those settings into the
// sky without recording a new action. The sky implements it; undo lives above the renderer and
// reaches the sky only through this.
#include <cstdint>
#include <memory>

class CSkySnapshot {
 public:
  virtual ~CSkySnapshot() = default;
};

class CSkyFogHost {
 public:
  // Null when no copy can be made.
  virtual std::unique_ptr<CSkySnapshot> CaptureSettings() = 0;
  virtual void StoreSettings(const CSkySnapshot& settings) = 0;
  virtual int32_t WriteSky() = 0;

 protected:
  ~CSkyFogHost() = default;
};

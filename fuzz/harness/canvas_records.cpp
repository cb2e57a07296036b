// Feeds arbitrary bytes to the canvas resource reader as each kind of record, and builds a canvas
// from whatever it accepts: nothing may crash, hang or allocate without bound.
#include "fuzz/FuzzHarness.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include "quorl/CCanvasResources.h"
#include "quorl/CConsole.h"
#include "quorl/CHeadlessBackend.h"
#include "quorl/CHoCanvas.h"
#include "quorl/CNativeMenu.h"
#include "quorl/CResourceEnv.h"

int FuzzHarness_canvas_records(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const kTypes[] = {"canvas", "picture set", "text style", "popup menu"};
  CResourceEnv env(CCanvasResources::kCreator, CCanvasResources::kFileType);
  // The first byte picks the record type, the rest is its contents.
  const char* type = kTypes[data[0] % 4];
  if (!env.PutEntryBytes(CResRef(type, 1, "fuzz"), data + 1, uint32_t(size - 1))) return 0;
  CCanvasResources res;
  if (res.ReadFrom(env) != 0) return 0;
  static CConsole console(64, 64, std::make_unique<CHeadlessBackend>());
  for (const CCanvasRes& c : res.Canvases()) {
    CHoCanvas canvas(c.name);
    if (canvas.SetupFromRes(res, c.name) == 0) {
      canvas.Show();
      console.Update();
    }
  }
  std::unique_ptr<CNativeMenu> menu = CNativeMenu::FromRes(res, 1);
  return 0;
}

// Start-up builds the document window's document: the sky, sixteen cameras, the ground and the
// sun, the object table ending with the main camera, the director's view; the render commands
// render; shut-down is clean.
#include <gtest/gtest.h>

#include "DocWindowFixture.h"
#include "objects/C3dBaseCamera.h"
#include "objects/C3dSunLight.h"
#include "render/sky/C3dBaseSky.h"

namespace {

using DocStartUp = DocWindowTest;

// The lambda only copies values out of the window, and the checks run after it, once runResult
// shows that the run succeeded. Names are stored as std::string, so they do not depend on the
// elements still existing by then.
TEST_F(DocStartUp, BuildsSkyCamerasGroundAndSunInThatOrder) {
  std::vector<std::string> names;
  std::vector<FourCC> families;
  std::string lastObject, viewName;
  uint32_t objects = 0, lights = 0, cameras = 0, flags = 0;
  bool current = false;
  RunWithWindow([&](CDocWindow& w) {
    CElementTable& table = w.Model().Elements();
    for (uint32_t i = 0; i < table.Count(); ++i) {
      C3dElement* e = nullptr;
      table.ElementAt(i, e);
      names.push_back(e->Name());
      families.push_back(e->GetFamily());
    }
    objects = w.ObjectTable().Count();
    lights = w.LightTable().Count();
    cameras = w.CameraTable().Count();
    // This index needs a non-empty table: with a count of 0, the unsigned subtraction would wrap
    // to the largest uint32_t.
    lastObject = w.ObjectTable().At(objects - 1)->Name();
    viewName = w.ViewCamera()->Name();
    current = CDocumentModel::Current() == &w.Model();
    flags = w.DocumentFlags();
  });
  ASSERT_EQ(runResult, 0) << "[" << appl.StartUpFailure() << "] " << appl.StartUpError();
  // 19 is one sky, sixteen cameras, one ground and one sun. It is an ASSERT because the checks
  // below index names up to 18.
  ASSERT_EQ(names.size(), 19u);
  EXPECT_EQ(names[0], "current sky");
  EXPECT_EQ(families[0], C3dBaseSky::kFamily);
  const char* views[16] = {"perspective", "top",  "right", "front", "left", "back", "bottom", "director",
                           "dot0",        "dot1", "dot2",  "dot3",  "dot4", "dot5", "dot6",   "dot7"};
  for (int i = 0; i < 16; ++i) {
    // The sky holds slot 0, so camera i sits at i + 1; the director, view 7, is names[8].
    EXPECT_EQ(names[size_t(i) + 1], views[i]);
    EXPECT_EQ(families[size_t(i) + 1], C3dBaseCamera::kCameraFamily);
  }
  EXPECT_EQ(names[17], "Plane 0");
  EXPECT_EQ(names[18], "sunlight");
  EXPECT_EQ(objects, 3u) << "ground, sun, main camera";
  EXPECT_EQ(lights, 1u);
  EXPECT_EQ(cameras, 16u);
  EXPECT_EQ(lastObject, "perspective");
  EXPECT_EQ(viewName, "director");
  EXPECT_TRUE(current);
  EXPECT_EQ(flags & kDocChanged, 0u) << "a new document has no changes";
}

}  // namespace

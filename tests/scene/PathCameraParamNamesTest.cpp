// The time line's names of the motion path's and the camera's own parameters, from the
// descriptions built into the data folder; the parameters a camera does not animate have none.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "objects/C3dBaseCamera.h"
#include "quorl/CAppl.h"
#include "quorl/CMemBlock.h"
#include "scene/C3dPath.h"
#include "scene/animation/TimeLineDescriptions.h"

namespace {

TEST(PathCameraParamNames, OwnParametersAreNamedFromTheirListsAndTheRestByTheObject) {
  CAppl appl;
  const std::filesystem::path data = TARNVALE_DATA_DIR;
  // The descriptions are looked up relative to the application folder, so the data path is split
  // in two: "/x/data" gives the folder "/x" and the argument "data/". The path must not end in a
  // slash, or filename() would be empty.
  appl.SetApplFolder(data.parent_path().string());
  ASSERT_EQ(LoadParamDescriptions((data.filename().string() + "/").c_str()), 0);
  C3dPath path;
  C3dBaseCamera camera;
  // Result 6 goes with no name. The camera names its orientation under kParamCraOrient, so the
  // general kParamOrient has none there, while the path does answer to it.
  const struct {
    C3dObject* object;
    int32_t parameter;
    int32_t result;
    const char* name;
  } cases[] = {
      {&path, C3dPath::kShapeParam, 0, "Path shape"},
      {&path, C3dObject::kParamOrient, 0, "Orientation"},
      {&camera, C3dBaseCamera::kParamCraOrient, 0, "Camera orientation"},
      {&camera, C3dBaseCamera::kParamFOV, 0, "Field of view"},
      {&camera, C3dBaseCamera::kParamZoomY, 0, "Zoom Y"},
      {&camera, C3dObject::kParamOrient, 6, nullptr},
      {&camera, C3dObject::kParamShear, 6, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parameter);
    CMemBlock text;
    EXPECT_EQ(c.object->GetParamName(c.parameter, text), c.result);
    if (c.name) {
      // The bytes are read as a C string, so GetParamName has to leave a terminating zero.
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.Bytes())), c.name);
    }
  }
  // Both classes give the same name for the origin parameter.
  CMemBlock objectName, pathName;
  ASSERT_EQ(camera.GetParamName(C3dObject::kParamOrigin, objectName), 0);
  ASSERT_EQ(path.GetParamName(C3dObject::kParamOrigin, pathName), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(objectName.Bytes())), "Origin");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pathName.Bytes())), "Origin");
  // The loaded descriptions are shared state and would otherwise outlast this test.
  FreeParamDescriptions();
}

}  // namespace

#pragma once
// A small stage for the wireframe view's tests: a 200 x 100 picture, a camera 10 units before the
// origin looking along +z, an object table and test objects that draw given segments and record
// the detail they were asked for. Lines are drawn plain (not antialiased) so pixels are exact.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "docwindow/CWireframeView.h"
#include "objects/C3dBaseCamera.h"
#include "quorl/CImage.h"
#include "quorl/QuorlClock.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "support/DocumentMembers.h"
#include "support/TestObject.h"

// A test object that draws its segments (object space) and records each drawing.
class WireSegmentsObject : public TestObject {
 public:
  FourCC GetKind() const override { return kind; }
  bool DrawWireframe(CWireframeViewBase& view, int32_t detail, bool fast) override {
    details.push_back(detail);
    fastFlags.push_back(fast);
    if (drawingMs) QuorlClock::Advance(drawingMs);
    for (const auto& s : segments) view.DrawLine(s.first, s.second, inWorld);
    return answer;
  }

  FourCC kind = MakeFourCC("tsto");
  std::vector<std::pair<C3dVector, C3dVector>> segments;
  std::vector<int32_t> details;
  std::vector<bool> fastFlags;
  uint32_t drawingMs = 0;  // virtual time each drawing takes
  bool answer = true;
  bool inWorld = false;  // the segments are in world space
};

class WireframeStage : public ::testing::Test {
 protected:
  static constexpr int32_t kWidth = 200, kHeight = 100;

  void SetUp() override {
    QuorlClock::UseVirtual(1000);
    camera.reset(static_cast<C3dBaseCamera*>(C3dBaseCamera::Create()));
    ASSERT_NE(camera, nullptr);
    members.Add(*camera);
    PlaceCamera(C3dVector(0.0, 0.5, -10.0), 0.0, 0.0);
    ASSERT_EQ(picture.Create(kWidth, kHeight), 0);
    view.SetObjectList(&table);
    view.SetViewCamera(camera.get());
    view.SetDestination(&picture);
    view.SetAntialiasedLines(false);
  }
  void TearDown() override {
    FreeOwned();
    QuorlClock::UseReal();
  }
  // Frees the objects added, after taking them out of the document.
  void FreeOwned() {
    for (auto& o : owned) {
      members.Remove(*o);
      o->ReleaseReferences();
    }
    owned.clear();
  }

  void PlaceCamera(const C3dVector& at, double pitch, double yaw) {
    C3dMatrix m;
    m.SetIdentity();
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    camera->Transform().SetLocalMatrix(m);
    camera->SetPitch(pitch);
    camera->SetYaw(yaw);
    camera->UpdateOrientation();
    camera->Transform().Invalidate();
  }

  template <class T = WireSegmentsObject>
  T* Add(T* object) {
    owned.emplace_back(object);
    members.Add(*object);
    EXPECT_TRUE(table.Append(object, 1));
    return object;
  }
  WireSegmentsObject* AddSegment(const C3dVector& a, const C3dVector& b) {
    auto* object = Add(new WireSegmentsObject);
    object->segments.push_back({a, b});
    object->SetWireColor(0x000000);
    return object;
  }
  // Places an object by its local matrix (identity rotation) at a point with a scale.
  static void Place(C3dObject& object, const C3dVector& at, double scale) {
    C3dMatrix m;
    m.SetIdentity();
    m.Scale(scale, scale, scale);
    m.Translate(at.x, at.y, at.z);
    object.Transform().SetLocalMatrix(m);
    object.Transform().UpdateParams();
    object.TransformChanged(C3dObject::TakeChangeSerial(), C3dObject::kNoticeForce);
  }

  // A redraw as an owner does it.
  void Redraw(int32_t interactive = 0) {
    ASSERT_EQ(view.SetupCamera(), 0);
    view.ClearBackground();
    EXPECT_EQ(view.DrawScene(interactive), 0);
  }

  uint32_t Pixel(int32_t x, int32_t y) const { return picture.Pixel(x, y) & 0xFFFFFF; }
  // Pixels in [left, right) x [top, bottom) that differ from the background colour.
  int Inked(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    int n = 0;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x)
        if (Pixel(x, y) != view.BackgroundColor()) ++n;
    return n;
  }
  int Inked() const { return Inked(0, 0, kWidth, kHeight); }
  // Whether a pixel within one of (x, y) is inked.
  bool InkedNear(int32_t x, int32_t y) const { return Inked(x - 1, y - 1, x + 2, y + 2) > 0; }

  CDocumentModel document;
  std::unique_ptr<C3dBaseCamera> camera;
  CImage picture;
  CObjectTable table;
  std::vector<std::unique_ptr<C3dObject>> owned;
  CWireframeView view{nullptr};
  // The camera and the objects added belong to the document, as in the program.
  DocumentMembers members{document};
};

#pragma once
// A stage for the real-time view's drawing without the program: a recording kernel context of a
// chosen type with its render, the hooks' and the frame's records, the geometry, the object
// drawer and the selection marks built on them, an object table and a wireframe view looking
// along +z from 10 units before the origin.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "docwindow/CWireframeView.h"
#include "docwindow/realtime/CRealtimeDrawState.h"
#include "docwindow/realtime/CRealtimeFrame.h"
#include "docwindow/realtime/CRealtimeGeometry.h"
#include "docwindow/realtime/CRealtimeObjectDrawer.h"
#include "docwindow/realtime/CRealtimeSelectionMarks.h"
#include "objects/C3dBaseCamera.h"
#include "ostrum/COstrumMaterial.h"
#include "ostrum/CRecordingContext.h"
#include "ostrum/CRender.h"
#include "quorl/QuorlClock.h"
#include "materials/C3dBaseMaterial.h"
#include "scene/CDocumentModel.h"
#include "scene/CObjectTable.h"
#include "support/DocumentMembers.h"

// A recording context of a given kernel type that can make every other drawing take time.
class RealtimeRecordingContext : public CRecordingContext {
 public:
  explicit RealtimeRecordingContext(int32_t type) { SetContextType(type); }
  void DrawTriangles(const CPosition* p, const CVector* n, int count) override {
    if (drawingMs) QuorlClock::Advance(drawingMs);
    CRecordingContext::DrawTriangles(p, n, count);
  }
  uint32_t drawingMs = 0;  // virtual time each triangle batch takes
};

class RealtimeStage : public ::testing::Test {
 protected:
  explicit RealtimeStage(int32_t contextType = 0) : context(contextType) {}

  void SetUp() override {
    QuorlClock::UseVirtual(1000);
    frame.context = &context;
    frame.render = &render;
    frame.defaultSurface = &lit;
    lit.diffuse = CRGBAColor(0.6f, 0.6f, 0.6f, 1.0f);
    camera.reset(static_cast<C3dBaseCamera*>(C3dBaseCamera::Create()));
    ASSERT_NE(camera, nullptr);
    members.Add(*camera);
    C3dMatrix m;
    m.SetIdentity();
    m.m[3][2] = -10.0;
    camera->Transform().SetLocalMatrix(m);
    camera->UpdateOrientation();
    camera->Transform().Invalidate();
    ASSERT_EQ(picture.Create(200, 100), 0);
    wire.SetObjectList(&table);
    wire.SetViewCamera(camera.get());
    wire.SetDestination(&picture);
    ASSERT_EQ(wire.SetupCamera(), 0);
  }
  void TearDown() override {
    geometry.FreeGeometry();
    for (auto& o : owned) {
      members.Remove(*o);
      o->ReleaseReferences();
    }
    owned.clear();
    QuorlClock::UseReal();
  }

  // Builds the geometry with the wireframe view's details and attaches the table's objects.
  void Build() { ASSERT_EQ(geometry.RebuildFromDocument(&table, &wire), 0); }

  // Adds an object (owned) to the table at a position with a material of the diffuse colour and
  // transparency; null colour: no material.
  template <class T>
  C3dObject* Add(C3dVector at, const float* diffuse = nullptr, float trans = 0.0f) {
    C3dObject* object = T::Create();
    EXPECT_NE(object, nullptr);
    owned.emplace_back(object);
    members.Add(*object);
    EXPECT_TRUE(table.Append(object, 1));
    C3dMatrix m;
    m.SetIdentity();
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    object->Transform().SetLocalMatrix(m);
    object->Transform().UpdateParams();
    if (diffuse) {
      C3dBaseMaterial* material = C3dBaseMaterial::Create();
      EXPECT_NE(material, nullptr);
      for (int i = 0; i < 3; ++i)
        material->ColorChannel(C3dBaseMaterial::kDiffuseColor).value[i] = diffuse[i];
      material->ValueChannel(C3dBaseMaterial::kTrans - C3dBaseMaterial::kColorChannels).value = trans;
      object->SetMaterial(material);
    }
    return object;
  }

  // The recorded triangle drawings.
  std::vector<const CRecordedDraw*> Triangles() const {
    std::vector<const CRecordedDraw*> out;
    for (const CRecordedDraw& d : context.Draws())
      if (d.kind == CRecordedDraw::kTriangles || d.kind == CRecordedDraw::kTriangleStrip) out.push_back(&d);
    return out;
  }

  CDocumentModel document;
  RealtimeRecordingContext context;
  CRender render{context};
  COstrumMaterial lit;
  CRealtimeDrawState draw;
  CRealtimeFrame frame;
  CRealtimeGeometry geometry{draw, frame};
  CRealtimeObjectDrawer drawer{draw, frame, geometry};
  CRealtimeSelectionMarks marks{draw, frame, drawer};
  std::unique_ptr<C3dBaseCamera> camera;
  CImage picture;
  CObjectTable table;
  std::vector<std::unique_ptr<C3dObject>> owned;
  CWireframeView wire{nullptr};
  // The camera and the objects added belong to the document, as in the program.
  DocumentMembers members{document};
};

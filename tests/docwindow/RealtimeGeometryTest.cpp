// The real-time view's geometry sets: the nodes of the three levels and the light shapes, the
// node of each kind, the hooks, the objects' real-time state and a rebuild that fails.
#include "RealtimeStage.h"

#include "objects/C3dCube.h"
#include "support/TestObject.h"
#include "ostrum/COptGeometry.h"

namespace {

using RealtimeGeometry = RealtimeStage;

// One Build must give every level a prepared node for each index except kNoNode, make the light
// shapes, record the details it used and attach the objects of the table to the context.
TEST_F(RealtimeGeometry, ThreeLevelsOfSeventeenNodesAndFiveLightShapes) {
  wire.SetDetails(32, 16, 8);
  Add<C3dCube>(C3dVector(0.0));
  Build();
  EXPECT_TRUE(geometry.Ready());
  EXPECT_FALSE(geometry.RebuildRequested());
  EXPECT_EQ(geometry.BuiltFullDetail(), 32);
  EXPECT_EQ(geometry.BuiltSelectedDetail(), 16);
  EXPECT_EQ(geometry.BuiltInteractiveDetail(), 8);
  // Indexed by level: 0 is the selected detail, 1 the interactive and 2 the full one. SetDetails
  // takes them in another order, full first.
  const int32_t details[CRealtimeGeometry::kLevels] = {16, 8, 32};
  for (int32_t level = 0; level < CRealtimeGeometry::kLevels; ++level) {
    for (int32_t i = 0; i < CRealtimeGeometry::kNodeCount; ++i) {
      COptNode* node = geometry.Node(level, i);
      // The loop runs over kNoNode too, because that index lies within the range and must stay
      // empty at each level.
      if (i == CRealtimeGeometry::kNoNode) {
        EXPECT_EQ(node, nullptr);
        continue;
      }
      ASSERT_NE(node, nullptr) << level << " " << i;
      ASSERT_NE(node->OptGeo(), nullptr);
      EXPECT_TRUE(node->IsPrepared());
    }
    // The round shapes take the level's detail, the others their own count.
    EXPECT_EQ(geometry.Node(level, CRealtimeGeometry::kSphereNode)->OptGeo()->Count(), details[level]);
    EXPECT_EQ(geometry.Node(level, CRealtimeGeometry::kTorusNode)->OptGeo()->Count(), details[level]);
    // The plane's count is 8 at all three levels, even where the sphere has 32.
    EXPECT_EQ(geometry.Node(level, CRealtimeGeometry::kPlaneNode)->OptGeo()->Count(), 8);
    EXPECT_EQ(geometry.Node(level, CRealtimeGeometry::kCubeNode)->OptGeo()->Shape(), 18);
    EXPECT_EQ(geometry.Node(level, CRealtimeGeometry::kSlabNode)->OptGeo()->Sizes()[0], 20.0f);
  }
  const int32_t lightShapes[CRealtimeGeometry::kLightShapeCount] = {6, 8, 9, 4, 5};
  for (int32_t s = 0; s < CRealtimeGeometry::kLightShapeCount; ++s) {
    ASSERT_NE(geometry.LightShapeNode(s), nullptr);
    EXPECT_EQ(geometry.LightShapeNode(s)->OptGeo()->Shape(), lightShapes[s]);
  }
  EXPECT_TRUE(owned[0]->RealtimeReady()) << "every object is attached";
  EXPECT_EQ(owned[0]->RealtimeContext(), &context);

  // Exactly the five hooked nodes carry the hooks' record.
  for (int32_t i = 0; i < CRealtimeGeometry::kNodeCount; ++i) {
    COptNode* node = geometry.Node(CRealtimeGeometry::kFullLevel, i);
    if (!node) continue;
    const bool hooked = i == CRealtimeGeometry::kHeightFieldNode || i == CRealtimeGeometry::kGroupNode ||
                        i == CRealtimeGeometry::kMeshNode || i == CRealtimeGeometry::kPathNode ||
                        i == CRealtimeGeometry::kCameraNode;
    EXPECT_EQ(node->OptGeo()->DrawHook() != nullptr, hooked) << i;
    // The hooks hold the address of the fixture's draw, not a copy, so the record must outlive the
    // nodes.
    EXPECT_EQ(node->OptGeo()->HookReference(), hooked ? &draw : nullptr) << i;
  }

  // Freeing empties the node slots and the light shapes. Detaching the objects is a separate
  // static call that needs only the table.
  geometry.FreeGeometry();
  EXPECT_FALSE(geometry.Ready());
  EXPECT_EQ(geometry.Node(0, 0), nullptr);
  EXPECT_EQ(geometry.LightShapeNode(0), nullptr);
  CRealtimeGeometry::DetachObjects(&table);
  EXPECT_FALSE(owned[0]->RealtimeReady());
}

// An interactive frame comes before the selection, and playback ignores the selection and takes
// the full level. A plane in line mode takes the interactive level, selected or not. The kinds
// symh and hfld share the height-field node, and a kind without a node gives null.
TEST_F(RealtimeGeometry, TheNodeOfAKindByLevel) {
  // The nodes do not depend on the document's objects, so an empty table is enough here.
  Build();
  struct Case {
    const char* kind;
    bool selected, interactive, playback, lineMode;
    int32_t level, index;  // index -1: no node
  };
  const Case cases[] = {
      {"cube", false, false, false, false, CRealtimeGeometry::kFullLevel, CRealtimeGeometry::kCubeNode},
      {"cube", true, false, false, false, CRealtimeGeometry::kSelectedLevel, CRealtimeGeometry::kCubeNode},
      {"cube", true, true, false, false, CRealtimeGeometry::kInteractiveLevel, CRealtimeGeometry::kCubeNode},
      {"cube", true, false, true, false, CRealtimeGeometry::kFullLevel, CRealtimeGeometry::kCubeNode},
      {"symh", false, false, false, false, CRealtimeGeometry::kFullLevel,
       CRealtimeGeometry::kHeightFieldNode},
      {"hfld", true, false, false, false, CRealtimeGeometry::kSelectedLevel,
       CRealtimeGeometry::kHeightFieldNode},
      {"plne", true, false, false, true, CRealtimeGeometry::kInteractiveLevel, CRealtimeGeometry::kPlaneNode},
      {"plne", false, false, false, true, CRealtimeGeometry::kInteractiveLevel,
       CRealtimeGeometry::kPlaneNode},
      {"plne", true, false, false, false, CRealtimeGeometry::kSelectedLevel, CRealtimeGeometry::kPlaneNode},
      {"tmsh", false, false, false, false, CRealtimeGeometry::kFullLevel, CRealtimeGeometry::kMeshNode},
      {"path", false, true, false, false, CRealtimeGeometry::kInteractiveLevel, CRealtimeGeometry::kPathNode},
      {"circ", false, false, false, false, CRealtimeGeometry::kFullLevel, CRealtimeGeometry::kCircleNode},
      {"tsto", false, false, false, false, 0, -1},
      {"base", false, false, false, false, 0, -1},
  };
  for (const Case& c : cases) {
    // Playback and line mode are not arguments of GeometryForKind but are read from the shared
    // records, so both are set in every row; otherwise a row would inherit them from the one
    // before.
    frame.playback = c.playback;
    draw.lineMode = c.lineMode;
    // Packs the four letters with the first in the highest byte: "cube" gives 0x63756265. The
    // casts to uint8_t keep a negative char from spreading its sign over the other bytes.
    const FourCC kind = FourCC(uint8_t(c.kind[0])) << 24 | FourCC(uint8_t(c.kind[1])) << 16 |
                        FourCC(uint8_t(c.kind[2])) << 8 | FourCC(uint8_t(c.kind[3]));
    COptNode* expected = c.index < 0 ? nullptr : geometry.Node(c.level, c.index);
    EXPECT_EQ(geometry.GeometryForKind(kind, c.selected, c.interactive), expected)
        << c.kind << " selected " << c.selected << " interactive " << c.interactive;
  }
}

// A rebuild that runs out of nodes must leave nothing half built in use: the view is not ready,
// the request stays, and the wire settings go from 64, 24, 12 back to the last details that could
// be built.
TEST_F(RealtimeGeometry, AFailedRebuildPutsTheBuiltDetailsBackAndStaysRequested) {
  Add<C3dCube>(C3dVector(0.0));
  wire.SetDetails(32, 16, 8);
  Build();
  wire.SetDetails(64, 24, 12);
  geometry.SetNodeBudget(20);  // the second level cannot be finished
  EXPECT_EQ(geometry.RebuildFromDocument(&table, &wire), 9);
  EXPECT_FALSE(geometry.Ready());
  EXPECT_TRUE(geometry.RebuildRequested());
  EXPECT_EQ(wire.FullDetail(), 32);
  EXPECT_EQ(wire.SelectedDetail(), 16);
  EXPECT_EQ(wire.InteractiveDetail(), 8);

  // The next frame's retry succeeds with the details put back.
  geometry.SetNodeBudget(-1);
  // The retry takes its details from wire, now 32, 16, 8 again, so the full sphere below counts 32
  // and not 64. Success clears the request, which turns the second call into one that does
  // nothing.
  EXPECT_EQ(geometry.RebuildRequestedGeometry(&table, &wire), 0);
  EXPECT_TRUE(geometry.Ready());
  EXPECT_FALSE(geometry.RebuildRequested());
  EXPECT_EQ(geometry.Node(CRealtimeGeometry::kFullLevel, CRealtimeGeometry::kSphereNode)->OptGeo()->Count(),
            32);
  EXPECT_EQ(geometry.RebuildRequestedGeometry(&table, &wire), 0) << "nothing requested: nothing done";
}

TEST_F(RealtimeGeometry, AnObjectRefusingTheContextLeavesTheViewNotReady) {
  // Stands for an object that cannot take the context; its result 9 is what RebuildGeometry is
  // expected to hand on.
  struct Refusing : TestObject {
    int32_t SetRealtimeContext(void*) override { return 9; }
  };
  auto* cube = Add<C3dCube>(C3dVector(0.0));
  auto* refusing = new Refusing;
  // The fixture owns the object before the table gets it, so a failed Append cannot leak it.
  owned.emplace_back(refusing);
  ASSERT_TRUE(table.Append(refusing, 1));
  // The details are passed in the order of the levels: selected 16, interactive 8, full 32.
  // Objects are attached in table order, so the cube has its context before the refusal ends the
  // call, and it is not detached again.
  EXPECT_EQ(geometry.RebuildGeometry(&table, 16, 8, 32), 9);
  EXPECT_FALSE(geometry.Ready());
  EXPECT_TRUE(cube->RealtimeReady()) << "objects before the refusal stay attached";
  EXPECT_FALSE(refusing->RealtimeReady());
}

}  // namespace

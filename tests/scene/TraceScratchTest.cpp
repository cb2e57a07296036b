/*
 * Checks that tracing data for an object is found in the right place: in the slot of the worker
 * whose ray is asking, or in the object itself when the ray has no worker or the worker's table
 * does not hold that object. PrepareWorker numbers the objects and builds the table, UseScratch
 * ties a ray to a worker, and the object's Scratch, Hits and Mailbox then choose the place. Serial
 * numbers, which the mailboxes store to mark a tested ray, are counted per worker.
 */
#include "scene/CTraceScratch.h"

#include <gtest/gtest.h>

#include <vector>

#include "math/CRay.h"
#include "scene/C3dObject.h"
#include "support/TestObject.h"

namespace {

// The given objects indexed in order and prepared in the worker's table.
bool PrepareWorker(CTraceScratch& worker, const std::vector<C3dObject*>& objects) {
  // An object's index is its position in the list, so it must be set in the same order that
  // Prepare receives.
  for (uint32_t i = 0; i < objects.size(); ++i) objects[i]->SetTraceIndex(i);
  return worker.Prepare(objects);
}

TEST(TraceScratch, ARayFindsItsWorkersSlotAndOtherwiseTheObjectsOwn) {
  TestObject a, b, stranger;
  CTraceScratch worker;
  ASSERT_TRUE(PrepareWorker(worker, {&a, &b}));
  ASSERT_EQ(worker.Count(), 2u);
  CRay inside;
  inside.UseScratch(&worker);
  const CRay outside;
  // An index alone must not be enough to claim a slot, or this object would write into b's data.
  stranger.SetTraceIndex(1);  // b's place: an index the table did not give it
  const struct {
    const char* what;
    C3dObject* object;
    const CRay* ray;
    CObjectScratch* expected;
  } cases[] = {
      {"a worker's ray, a prepared object", &a, &inside, &worker.Slot(0)},
      {"the second slot", &b, &inside, &worker.Slot(1)},
      {"a ray outside a render", &a, &outside, nullptr},
      {"an object in another's place", &stranger, &inside, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Addresses are compared below, since equal contents would not show which place was used.
    CObjectScratch& found = c.object->Scratch(*c.ray);
    if (c.expected) {
      EXPECT_EQ(&found, c.expected);
    } else {
      // The object's own: what the views' accessors show.
      found.insideCount = 7;
      EXPECT_EQ(c.object->TracerInsideCount(), 7);
      found.insideCount = 0;
    }
  }
  // The mailboxes form an array parallel to the slots, so b with index 1 owns the second entry.
  EXPECT_EQ(&b.Mailbox(inside), worker.Mailboxes() + 1);
  EXPECT_EQ(&a.Mailbox(outside), &a.LastTestedRay());
  TestObject late;  // never prepared
  EXPECT_EQ(late.TraceIndex(), C3dObject::kNoTraceIndex);
  late.Mailbox(inside) = inside.serial;
  EXPECT_EQ(late.LastTestedRay(), inside.serial);
}

TEST(TraceScratch, AWorkersRaysCountTheirOwnSerials) {
  CTraceScratch first, second;
  CRay a, b, c;
  a.UseScratch(&first);
  b.UseScratch(&first);
  c.UseScratch(&second);
  EXPECT_EQ(a.serial, 1u);
  EXPECT_EQ(b.serial, 2u);
  EXPECT_EQ(c.serial, 1u) << "another worker counts from 1";
  const CRGBColor white(1.0f, 1.0f, 1.0f);
  // Built from b, this ray gets its worker without calling UseScratch and takes that worker's next
  // serial: 3, after a and b.
  CRay child(&b, C3dVector(0.0), C3dVector(0, 0, 1), white, white, 0.0, 1.0, nullptr, nullptr, -1);
  EXPECT_EQ(child.scratch, &first) << "children trace in their parent's worker";
  EXPECT_EQ(child.serial, 3u);
  const uint64_t outside = CRay().serial;
  EXPECT_GT(CRay().serial, outside) << "rays outside a render count on";
}

TEST(TraceScratch, PreparingAgainEmptiesCountsAndListsAndFollowsTheObjects) {
  TestObject a, b;
  CTraceScratch worker;
  ASSERT_TRUE(PrepareWorker(worker, {&a, &b}));
  CRay ray;
  ray.UseScratch(&worker);
  // Fills count, hit list and mailbox, so that the second Prepare has something to empty.
  a.Scratch(ray).insideCount = 3;
  CHitRecord record{};
  record.distance = 2.0;
  ASSERT_TRUE(a.Hits(ray).Append(&record, 1));
  a.Mailbox(ray) = ray.serial;
  ASSERT_TRUE(PrepareWorker(worker, {&a, &b}));
  EXPECT_EQ(a.Scratch(ray).insideCount, 0);
  EXPECT_EQ(a.Hits(ray).Count(), 0u);
  CRay next;
  next.UseScratch(&worker);
  EXPECT_NE(a.Mailbox(next), next.serial) << "an earlier ray's mark never matches a later one";
  // The same table for other objects: the places follow the new order.
  ASSERT_TRUE(PrepareWorker(worker, {&b}));
  EXPECT_EQ(worker.Count(), 1u);
  EXPECT_EQ(&b.Scratch(next), &worker.Slot(0));
  EXPECT_NE(&a.Scratch(next), &worker.Slot(0)) << "a lost its place";
  EXPECT_NE(worker.Crossings(), nullptr);
}

}  // namespace

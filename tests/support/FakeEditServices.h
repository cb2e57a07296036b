#pragma once
// The window side of undo, selection and the edit buffer for model tests: it counts beeps and
// rebuilds, sets the time on the document's clock, tracks notices from the time room and answers
// key states from a set the test fills.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "scene/CDocumentModel.h"
#include "scene/CEditServices.h"
#include "scene/animation/CSplinePoint.h"

class CSelection;

class FakeEditServices : public CEditServices {
 public:
  explicit FakeEditServices(CDocumentModel& document, CSelection* selection = nullptr)
      : document_(document), selection_(selection) {}

  void Beep() override { ++beeps; }
  // Refills the document's object table from its element table, as the window does.
  int32_t RebuildObjectLists() override {
    ++rebuilds;
    if (rebuildResult != 0) return rebuildResult;
    return document_.Elements().CollectFamily(MakeFourCC("3dob"), document_.Objects(), false);
  }
  int32_t SetTime(double t) override {
    if (setTimeResult != 0) return setTimeResult;
    document_.Clock().SetTime(t);
    times.push_back(t);
    return 0;
  }
  CSelection& Selection() override { return *selection_; }
  void TrackListChanged(C3dAnimElement* e) override { trackListChanges.push_back(e); }
  void RedisplayTrack(C3dAnimElement* e) override { redisplayed.push_back(e); }
  bool IsKeyDown(int32_t vk) override { return keysDown.count(vk) != 0; }

  CSplinePoint* LockItem(C3dObject* element, const uint32_t reference[2], int32_t& kind) override {
    auto found = items.find({element, reference[1]});
    if (found == items.end()) return nullptr;
    ++locks;
    kind = int32_t(reference[0]);
    return found->second;
  }
  void UnlockItem(C3dObject*, const uint32_t*) override { ++unlocks; }
  int32_t CopyCommonAttributes(C3dObject* from, C3dObject* to) override {
    commonCopies.push_back({from, to});
    return 0;
  }
  const char* ResourceText(const char*) override { return nullptr; }

  void SetSelection(CSelection* selection) { selection_ = selection; }

  // The points that LockItem hands out, by element and part index; the kind is the reference's.
  std::map<std::pair<C3dObject*, uint32_t>, CSplinePoint*> items;
  int locks = 0;
  std::vector<std::pair<C3dObject*, C3dObject*>> commonCopies;
  int unlocks = 0;

  int beeps = 0;
  int rebuilds = 0;
  int32_t rebuildResult = 0;
  int32_t setTimeResult = 0;
  std::vector<double> times;
  std::vector<C3dAnimElement*> trackListChanges;
  std::vector<C3dAnimElement*> redisplayed;
  std::set<int32_t> keysDown;

 private:
  CDocumentModel& document_;
  CSelection* selection_;
};

// Saving and opening a document report their progress: one outermost progress carrying the
// caller's message, moving on as elements are written or read, and always ended, also when the
// save fails part-way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/documents/CDocSettings.h"
#include "files/documents/SceneBuilder.h"
#include "files/documents/SceneDocument.h"
#include "files/documents/SceneFormat.h"
#include "quorl/CAppl.h"
#include "quorl/CFile.h"
#include "quorl/CMemPool.h"
#include "quorl/CProgress.h"
#include "support/QuorlTempDir.h"

namespace {

struct ProgressLog {
  struct Event {
    int32_t kind;
    std::string title;
    double fraction;
  };
  ProgressLog() { CProgress::SubscribeToTLCF(this, &Record); }
  ~ProgressLog() { CProgress::RemoveFromTLCF(this); }
  static void Record(void* who, int32_t event, const CProgressRecord& record) {
    static_cast<ProgressLog*>(who)->events.push_back(
        {event, record.title ? record.title : "", record.fraction});
  }
  size_t Count(int32_t kind) const {
    size_t n = 0;
    for (const Event& e : events) n += e.kind == kind;
    return n;
  }
  std::vector<Event> events;
};

class SceneDocumentProgressTest : public ::testing::Test {
 protected:
  SceneDocumentProgressTest() { EXPECT_EQ(C3dBaseTexture::CreatePictureList(), 0); }
  ~SceneDocumentProgressTest() override {
    C3dBaseTexture::DeletePictureList();
    CMemPool::StopFailing();
    CFile::FailWritesAfter(-1);
  }
  CAppl appl;
  QuorlTempDir dir;
  CDocSettings settings;
};

// One outermost progress from start to end with the message as its title, at least one step per
// element, fractions within 0..1 and the last one whole.
void ExpectOneWholeProgress(const ProgressLog& log, const char* message, uint32_t elements) {
  ASSERT_FALSE(log.events.empty());
  EXPECT_EQ(log.events.front().kind, CProgress::kEventStart);
  EXPECT_EQ(log.events.front().title, message);
  EXPECT_EQ(log.events.back().kind, CProgress::kEventEnd);
  EXPECT_EQ(log.Count(CProgress::kEventStart), 1u);
  EXPECT_EQ(log.Count(CProgress::kEventEnd), 1u);
  // Steps that leave the fraction where it was send nothing, so some elements share an event.
  EXPECT_GE(log.Count(CProgress::kEventProgress), elements / 2);
  for (const ProgressLog::Event& e : log.events) {
    EXPECT_GE(e.fraction, 0.0);
    EXPECT_LE(e.fraction, 1.0);
  }
  EXPECT_EQ(log.events[log.events.size() - 2].fraction, 1.0);  // the last step before the end
  EXPECT_EQ(CProgress::Depth(), 0);
}

TEST_F(SceneDocumentProgressTest, SavingAndOpeningReportTheirProgress) {
  CDocumentModel document;
  BuildScene(document.Elements());
  const uint32_t elements = document.Elements().Count();
  const std::string path = dir.File("scene.tn3");
  {
    ProgressLog log;
    ASSERT_EQ(SceneDocument::Save(document, settings, path, "Saving the scene"), 0);
    ExpectOneWholeProgress(log, "Saving the scene", elements);
  }
  {
    ProgressLog log;
    CDocumentModel opened;
    ASSERT_EQ(SceneDocument::Open(opened, settings, path, kLoadOpen, "Opening the scene"), 0);
    ExpectOneWholeProgress(log, "Opening the scene", elements);
  }
}

TEST_F(SceneDocumentProgressTest, AFailedSaveOrOpenStillEndsItsProgress) {
  CDocumentModel document;
  BuildScene(document.Elements());
  const std::string path = dir.File("scene.tn3");
  ASSERT_EQ(SceneDocument::Save(document, settings, path), 0);
  // Failures inside the element loop, the lists and the links, and at the file write.
  for (int64_t step : {2, 10, 40, 120}) {
    ProgressLog log;
    CMemPool::FailAllocationsAfter(step);
    const int32_t result = SceneDocument::Save(document, settings, dir.File("other.tn3"), "Saving");
    CMemPool::StopFailing();
    EXPECT_NE(result, 0) << "allocation " << step;
    EXPECT_EQ(log.Count(CProgress::kEventStart), 1u) << "allocation " << step;
    EXPECT_EQ(log.Count(CProgress::kEventEnd), 1u) << "allocation " << step;
    EXPECT_EQ(CProgress::Depth(), 0);
  }
  {
    ProgressLog log;
    CFile::FailWritesAfter(0);
    EXPECT_NE(SceneDocument::Save(document, settings, dir.File("other.tn3"), "Saving"), 0);
    CFile::FailWritesAfter(-1);
    EXPECT_EQ(log.Count(CProgress::kEventStart), log.Count(CProgress::kEventEnd));
    EXPECT_EQ(CProgress::Depth(), 0);
  }
  {
    ProgressLog log;
    CDocumentModel opened;
    EXPECT_NE(SceneDocument::Open(opened, settings, dir.File("missing.tn3"), kLoadOpen, "Opening"), 0);
    EXPECT_EQ(log.Count(CProgress::kEventStart), log.Count(CProgress::kEventEnd));
    EXPECT_EQ(CProgress::Depth(), 0);
  }
}

}  // namespace

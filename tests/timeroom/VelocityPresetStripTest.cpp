// The velocity preset strip of the time room: the list read from the shipped file and the user's
// file, the slots wrapping over it as the button scrolls, a held button repeating, deleting with
// Option, and the user's file after the room closes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "TimeRoomDriveFixture.h"
#include "files/PresetPaths.h"
#include "files/documents/VelocityPresets.h"
#include "quorl/CConsole.h"
#include "quorl/CElement.h"
#include "quorl/CEvent.h"
#include "quorl/CFileSp.h"
#include "quorl/CImElement.h"
#include "quorl/CResRef.h"
#include "quorl/CResourceEnv.h"
#include "quorl/CTxElement.h"
#include "scene/animation/CEaseCurve.h"
#include "scene/animation/CScalarTracks.h"

namespace {

// The user's file as the room names it.
std::string UserPresetFile() { return UserPresetFolder() + "/velocity user.tnp"; }

// Writes user presets at the indices: each a curve through (0.5, 0.1 + index / 100).
void WriteUserPresets(const std::vector<int32_t>& indices) {
  // A preset's index is its place in this vector, so the gaps between the indices become records
  // without a curve.
  std::vector<CVelocityPreset> slots;
  for (int32_t index : indices) {
    // Grows only when the index lies past the end, so the indices may come in any order. {9} gives
    // ten records, of which only the last gets a curve.
    if (slots.size() <= size_t(index)) slots.resize(size_t(index) + 1);
    slots[size_t(index)].curve = std::make_unique<CEaseCurve>();
    ASSERT_EQ(slots[size_t(index)].curve->Reset(), 0);
    // The height differs per index, 0.14 for index 4 and 0.19 for index 9, so that no two user
    // presets have the same curve.
    ASSERT_EQ(slots[size_t(index)].curve->SetPoint(0.5, 0.1 + index / 100.0), 0);
    slots[size_t(index)].flags = CVelocityPreset::kUser;
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  ASSERT_EQ(VelocityPresets::SaveUserPresets(slots, UserPresetFile()), 0);
}

// The user's file as bytes; empty when it is missing.
std::vector<uint8_t> PresetFileBytes() {
  std::ifstream in(UserPresetFile(), std::ios::binary);
  // A stream that could not be opened is at its end at once, so a missing file gives an empty
  // vector and no error.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The indices of the user's file now; empty when it is missing.
std::vector<int32_t> UserPresetIndices() {
  std::vector<int32_t> out;
  // Checked first because the load below is expected to succeed, and a missing file is a valid
  // answer here.
  if (!std::filesystem::exists(UserPresetFile())) return out;
  std::vector<CVelocityPreset> slots;
  EXPECT_EQ(VelocityPresets::LoadPresets(UserPresetFile(), false, slots), 0);
  // A preset counts by its curve: the place in the loaded list is the index, and places without a
  // curve are gaps.
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i].curve) out.push_back(int32_t(i));
  return out;
}

// Asks InUse() and not for a curve, because index 0, the straight line, is in use with a null
// curve.
std::vector<int32_t> InUseIndices(const CTimeRoom& room) {
  std::vector<int32_t> out;
  for (size_t i = 0; i < room.VelocityPresets().size(); ++i)
    if (room.VelocityPresets()[i].InUse()) out.push_back(int32_t(i));
  return out;
}

// Whether the slot shows exactly this picture.
bool SlotShows(const CImElement* slot, const CImage* picture) {
  // A missing slot is treated like a slot without a picture: both give false.
  const CImage* shown = slot ? slot->Image() : nullptr;
  if (!shown || !picture || shown->Width() != picture->Width() || shown->Height() != picture->Height())
    return false;
  // The sizes were found equal above, so both buffers hold the same number of bytes, four for each
  // pixel. The cast comes first so that the product is computed in size_t.
  return std::memcmp(shown->Pixels(), picture->Pixels(), size_t(shown->Width()) * shown->Height() * 4) == 0;
}

// Every slot shows the index the strip's first slot and the list length give, with the record's
// picture only when it is in use.
void ExpectSlotsFrom(const CTimeRoom& room, int32_t first) {
  const auto& presets = room.VelocityPresets();
  const int32_t count = int32_t(presets.size());
  // A list shorter than the strip wraps over the slots, a longer one over its records. With 5
  // records and first 3 the eight slots show 3, 4, 5, 6, 7, 0, 1, 2; with 11 records and first 10
  // they show 10, 0, 1 and so on to 6.
  const int32_t period = std::max(count, CTimeRoom::kPresetSlots);
  for (int32_t j = 0; j < CTimeRoom::kPresetSlots; ++j) {
    SCOPED_TRACE(j);
    const CImElement* slot = room.PresetSlot(j);
    ASSERT_NE(slot, nullptr);
    const int32_t index = (first + j) % period;
    EXPECT_EQ(slot->UserData(0), index);
    // The bounds check must come first: in a short list some slots show an index that has no
    // record, such as 5 to 7 in a list of five.
    const bool filled = index < count && presets[size_t(index)].InUse();
    EXPECT_EQ(SlotShows(slot, filled ? presets[size_t(index)].picture.get() : nullptr), filled);
  }
}

TEST(VelocityPresetStrip, ReadsTheStraightLineTheShippedPresetsAndTheUsersFile) {
  const struct {
    const char* what;
    std::vector<int32_t> user;
    // Counts empty records too. Users at 4 and 5 give 6 records in use and one empty, 7 in all; a
    // user at 9 gives 10, since 5 to 8 are already empty and no further one is added.
    size_t count;
    std::vector<int32_t> inUse;
  } cases[] = {
      {"no user file: the line, three shipped presets and one empty record", {}, 5, {0, 1, 2, 3}},
      {"user presets after the shipped ones, one empty record added", {4, 5}, 7, {0, 1, 2, 3, 4, 5}},
      {"a user preset far out leaves empty records between", {9}, 10, {0, 1, 2, 3, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow&) {
      // Must come before OpenRoom, because the room reads the file as it opens.
      if (!c.user.empty()) WriteUserPresets(c.user);
      ASSERT_EQ(program.OpenRoom(), 26);
      const CTimeRoom& room = *program.Room();
      const auto& presets = room.VelocityPresets();
      // Fatal, because the lines below index into the list and would run past its end if it were
      // shorter.
      ASSERT_EQ(presets.size(), c.count);
      EXPECT_EQ(InUseIndices(room), c.inUse);
      EXPECT_EQ(presets[0].curve, nullptr) << "index 0 is the straight line";
      for (int32_t i : c.inUse) {
        SCOPED_TRACE(i);
        // Indices 0 to 3, the line and the three shipped presets, are built in; the user's begin
        // at 4.
        EXPECT_EQ(presets[size_t(i)].BuiltIn(), i <= 3);
        // The straight line is the one record in use that has no curve, but it still needs a
        // picture for its slot.
        EXPECT_EQ(presets[size_t(i)].curve != nullptr, i != 0);
        ASSERT_NE(presets[size_t(i)].picture, nullptr);
      }
      ASSERT_NE(presets[3].curve, nullptr);
      EXPECT_EQ(presets[3].curve->Count(), 4) << "the shipped preset that eases both ends";
      EXPECT_EQ(room.FirstPresetSlot(), 0);
      ExpectSlotsFrom(room, 0);
    });
  }
}

TEST(VelocityPresetStrip, TheButtonScrollsByOneAndWrapsOverTheSlotsOrTheList) {
  const struct {
    const char* what;
    std::vector<int32_t> user;
    // The first index is the number of presses modulo the wrap length. Ten presses give 10 % 8 = 2
    // on the short list, and 10 on the long one, whose 4 built-in, 6 user and 1 empty records wrap
    // only at 11.
    int32_t presses;
    int32_t first;  // the index slot 0 shows then
  } cases[] = {
      {"a short list wraps over the eight slots", {}, 3, 3},
      {"a short list back at its start after eight", {}, 8, 0},
      {"a short list past one round", {}, 10, 2},
      {"a long list wraps over its eleven records", {4, 5, 6, 7, 8, 9}, 10, 10},
      {"a long list back at its start", {4, 5, 6, 7, 8, 9}, 11, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow&) {
      if (!c.user.empty()) WriteUserPresets(c.user);
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      const CImElement* button = PaletteProgram::Image(room, "velocity preset");
      ASSERT_NE(button, nullptr);
      // Taken before the first press, so that the comparison at the end shows whether a press
      // leaves the button changed.
      const double opacity = button->ImOpacity();
      ASSERT_GT(opacity, 0.0) << "the button shows";
      // Each Send is one whole press, so the strip should move by exactly one index each time.
      for (int32_t i = 0; i < c.presses; ++i) EXPECT_EQ(TimeRoomProgram::Send(room, "velocity preset"), 26);
      EXPECT_EQ(room.FirstPresetSlot(), c.first);
      ExpectSlotsFrom(room, c.first);
      EXPECT_EQ(button->ImOpacity(), opacity) << "the button looks as before once it is up";
    });
  }
}

TEST(VelocityPresetStrip, AHeldButtonScrollsEveryTenTicks) {
  const struct {
    const char* what;
    uint32_t holdMs;
    // The press itself scrolls once, then every 10 ticks held scroll once more. At 60 ticks a
    // second 250 ms are 15 ticks, 1 + 1 = 2 steps, and 750 ms are 45 ticks, 1 + 4 = 5 steps.
    int32_t steps;
  } cases[] = {
      {"a click", 0, 1},
      {"held 15 ticks", 250, 2},
      {"held 45 ticks", 750, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    // No case expects -1, so a script that never reaches its last step fails the check.
    int32_t first = -1;
    program.RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
          ASSERT_EQ(room.FirstPresetSlot(), 0);
          CScriptDriver s = program.Script();
          // The script needs 20 + holdMs + 100 ms, and the run is given holdMs + 400, which leaves
          // time for the last step.
          s.WaitMs(20).PressAt(TimeRoomDriveProgram::Centre(room, "velocity preset")).WaitMs(c.holdMs);
          // The strip is read 100 ms after the release, so a scroll that went on after the button
          // came up would be counted too.
          s.Release().WaitMs(100).Then([&](CConsole&) { first = room.FirstPresetSlot(); });
        },
        c.holdMs + 400);
    EXPECT_EQ(first, c.steps);
  }
}

TEST(VelocityPresetStrip, OptionClickDeletesOnlyUserPresetsAndTheStripKeepsItsPlace) {
  const struct {
    const char* what;
    std::vector<int32_t> user;
    // These are slot numbers. The strip stands at 0, so slot n shows index n, also for the second
    // click after a record was dropped.
    std::vector<int32_t> slots;  // Option-clicked in turn
    // Eleven records lose one for each deletion: deleting 5 drops the empty record 10, which
    // leaves 10. Deleting 6 then drops the empty record 5, so old 6 becomes the empty record 5,
    // old 7 to 9 become 6 to 8, and 9 remain. A list of seven keeps both its empty records.
    size_t count;
    std::vector<int32_t> inUse;
    int32_t first;
  } cases[] = {
      {"the straight line and a shipped preset stay", {4}, {0, 2}, 6, {0, 1, 2, 3, 4}, 0},
      {"a user preset of a short list leaves its record empty", {4, 5}, {4}, 7, {0, 1, 2, 3, 5}, 0},
      {"a long list drops its other empty record",
       {4, 5, 6, 7, 8, 9},
       {5},
       10,
       {0, 1, 2, 3, 4, 6, 7, 8, 9},
       0},
      {"a long list drops the empty record before the deleted one",
       {4, 5, 6, 7, 8, 9},
       {5, 6},
       9,
       {0, 1, 2, 3, 4, 6, 7, 8},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    std::vector<int32_t> inUse;
    size_t count = 0;
    int32_t first = -1;
    program.RunOnHeartbeat(
        [&](CDocWindow&) {
          WriteUserPresets(c.user);
          ASSERT_EQ(program.OpenRoom(), 26);
          CTimeRoom& room = program.Opened();
          for (size_t k = 0; k < c.slots.size(); ++k) {
            const std::string name = "velocity preset" + std::to_string(c.slots[k]);
            // Only the state after the last click is compared; the clicks before it just prepare
            // the list.
            const bool last = k + 1 == c.slots.size();
            // `last` is captured by value because it ends with this turn of the loop, while the
            // callback may run later. The results it fills are declared outside the run and
            // outlive it.
            program.Click(room, name.c_str(), kModOption, [&, last](CConsole&) {
              if (!last) return;
              inUse = InUseIndices(room);
              count = room.VelocityPresets().size();
              first = room.FirstPresetSlot();
              ExpectSlotsFrom(room, first);
            });
          }
        },
        800);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(inUse, c.inUse);
    EXPECT_EQ(first, c.first);
  }
}

TEST(VelocityPresetStrip, ClicksWithoutACurveTrackStoreAndApplyNothing) {
  const struct {
    const char* what;
    // The list has five records without a user file, so slots 5 and 7 show indices with no record,
    // while slots 0 and 2 show built-in presets.
    const char* slot;
  } cases[] = {
      {"an empty slot: a straight line is not stored", "velocity preset5"},
      {"an empty slot past the list's end", "velocity preset7"},
      {"a shipped preset has no track to go to", "velocity preset2"},
      {"the straight line has no track to go to", "velocity preset0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomDriveProgram program;
    std::vector<int32_t> inUse;
    // Starts at 0 while 5 is expected, so a click whose callback never ran cannot pass.
    size_t count = 0;
    const CEaseCurve* curve = nullptr;
    program.RunOpened(
        [&](ShortOfMemoryTimeRoom& room, CDocWindow&, CTimeContext&) {
          // No modifier is held, so the click asks to store or apply and not to delete.
          program.Click(room, c.slot, 0, [&](CConsole&) {
            inUse = InUseIndices(room);
            count = room.VelocityPresets().size();
            curve = room.CurveOfRow();
            ExpectSlotsFrom(room, 0);
          });
        },
        500);
    // The straight line, three shipped presets and one empty record: the click has neither filled
    // a record nor added one.
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(inUse, (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(curve, nullptr);
  }
}

TEST(VelocityPresetStrip, ClosingWritesTheUsersPresetsEvenAfterAReload) {
  const struct {
    const char* what;
    bool reload;  // Option on the button first
    std::vector<int32_t> deleted;
    std::vector<int32_t> after;
  } cases[] = {
      {"a plain close", false, {}, {4, 6}},
      {"a reload by Option keeps them", true, {}, {4, 6}},
      {"a deleted preset is gone from the file", false, {6}, {4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow&) {
      // The gap at 5 matters: 6 must come back from the file as 6 and not move down to 5.
      WriteUserPresets({4, 6});
      ASSERT_EQ(program.OpenRoom(), 26);
      CTimeRoom& room = *program.Room();
      if (c.reload) {
        // Calls the strip directly with Option, which reads the list again instead of scrolling;
        // the first slot therefore stays at 0.
        EXPECT_EQ(room.ScrollPresetStrip(CTimeRoom::kPresetOption), 0);
        EXPECT_EQ(InUseIndices(room), (std::vector<int32_t>{0, 1, 2, 3, 4, 6}));
        EXPECT_EQ(room.FirstPresetSlot(), 0);
      }
      // `true` stands for Option held, which deletes. The strip has not scrolled, so the slot
      // number equals the preset's index.
      for (int32_t index : c.deleted) EXPECT_EQ(room.PressPresetSlot(room.PresetSlot(index), true), 0);
      // The room writes the user's file as it closes, so the indices can be compared only after
      // this.
      EXPECT_EQ(TimeRoomProgram::Send(room, "ok"), 26);
      EXPECT_EQ(UserPresetIndices(), c.after);
    });
  }
}

// A user file that cannot be written (a folder stands at its name) does not keep the room open.
TEST(VelocityPresetStrip, AFileThatCannotBeWrittenStillLetsTheRoomClose) {
  TimeRoomProgram program;
  // Starts as true, so the test fails if the callback stops before it reads the room's state.
  bool visibleAfter = true;
  program.RunRoom([&](CDocWindow&) {
    // Makes a folder at the file's own path, with another folder inside it. A folder that is not
    // empty cannot be replaced by a file or removed by a plain delete.
    std::filesystem::create_directories(UserPresetFile() + "/blocked");
    ASSERT_EQ(program.OpenRoom(), 26);
    CTimeRoom& room = *program.Room();
    EXPECT_EQ(TimeRoomProgram::Send(room, "ok"), 26);
    visibleAfter = room.Visible();
  });
  EXPECT_FALSE(visibleAfter);
  EXPECT_TRUE(std::filesystem::is_directory(UserPresetFile())) << "nothing was written over it";
}

// A user file that is there but cannot be read whole is never written over when the room closes
// (what could not be read would be lost), and the user hears of it once, not at every close; a
// sound file is written again.
TEST(VelocityPresetStrip, AUserFileThatCannotBeReadWholeIsLeftAsItIs) {
  enum File { kSound, kDamagedEntryFirst, kNotAPresetsFile };
  const struct {
    const char* what;
    File file;
    // Messages to the user over both rounds together, so 1 means that the second open and close
    // added none.
    size_t told;
  } cases[] = {{"a sound file", kSound, 0},
               {"an entry that cannot be read before the sound ones", kDamagedEntryFirst, 1},
               {"a file that is not a presets file", kNotAPresetsFile, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    std::vector<uint8_t> before, after;
    // Neither 0 nor 1, the expected counts, so a run that stopped early cannot pass.
    size_t told = 99;
    program.RunRoom([&](CDocWindow&) {
      // The folder has to exist before either way of writing the file, since opening a file for
      // writing does not create its folder.
      std::filesystem::create_directories(UserPresetFolder());
      if (c.file == kNotAPresetsFile) {
        // The temporary stream closes at the end of this statement, so the bytes are in the file
        // before they are read back below.
        std::ofstream(UserPresetFile(), std::ios::binary) << "velocity curves, as another program keeps them";
      } else {
        CResourceEnv file(MakeFourCC("Tnv3"), VelocityPresets::kFileType);
        CEaseCurve curve;
        ASSERT_EQ(curve.Reset(), 0);
        if (c.file == kDamagedEntryFirst) {
          // Index 3, first in the file, shorter than its head: the reading stops there.
          const std::vector<uint8_t> entry(10, 0);
          const CResRef key(VelocityPresets::kEntryType, 3);
          // The entry is added under its key first, then its bytes are put under the same key.
          ASSERT_TRUE(file.AddResEntry(key));
          ASSERT_TRUE(file.PutEntryBytes(key, entry.data(), uint32_t(entry.size())));
        }
        // Sound presets at 4 and 6 follow the damaged entry. They are what a rewrite from a partly
        // read list would lose.
        ASSERT_EQ(VelocityPresets::WriteSlot(file, curve, CVelocityPreset::kUser, 4), 0);
        ASSERT_EQ(VelocityPresets::WriteSlot(file, curve, CVelocityPreset::kUser, 6), 0);
        ASSERT_EQ(file.SaveAs(CFileSp(UserPresetFile())), 0);
      }
      // Taken after the file is complete and before the room first opens, so any write by the room
      // shows as a difference.
      before = PresetFileBytes();
      // Two rounds, because the second is what shows that the message is not repeated and that the
      // file is still left alone.
      for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(program.OpenRoom(), 26) << round;
        EXPECT_EQ(TimeRoomProgram::Send(*program.Room(), "ok"), 26) << round;
        EXPECT_FALSE(program.Room()->Visible()) << round;
      }
      after = PresetFileBytes();
      told = program.appl.Loop().Told().size();
    });
    EXPECT_EQ(told, c.told);
    // A sound file is compared by its presets and not byte by byte, because the room does write it
    // again.
    if (c.file == kSound) {
      EXPECT_EQ(UserPresetIndices(), (std::vector<int32_t>{4, 6})) << "written again";
    } else {
      EXPECT_EQ(after, before) << "the file as it was";
    }
  }
}

TEST(VelocityPresetStrip, ADamagedUserEntryIsLeftOutAndTheRoomStillOpens) {
  const struct {
    const char* what;
    // Ten bytes cut the head off in the middle; kHeadBytes gives a whole head with nothing after
    // it.
    uint32_t bytes;  // of the entry at index 5
    uint32_t version;
    std::vector<int32_t> inUse;
  } cases[] = {
      {"a sound entry without points", VelocityPresets::kHeadBytes, 1, {0, 1, 2, 3, 4, 5, 6}},
      {"an entry shorter than its head", 10, 1, {0, 1, 2, 3, 4, 6}},
      {"an entry of another version", VelocityPresets::kHeadBytes, 2, {0, 1, 2, 3, 4, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeRoomProgram program;
    program.RunRoom([&](CDocWindow&) {
      CResourceEnv file(MakeFourCC("Tnv3"), VelocityPresets::kFileType);
      CEaseCurve curve;
      ASSERT_EQ(curve.Reset(), 0);
      ASSERT_EQ(VelocityPresets::WriteSlot(file, curve, CVelocityPreset::kUser, 4), 0);
      ASSERT_EQ(VelocityPresets::WriteSlot(file, curve, CVelocityPreset::kUser, 6), 0);
      // Index 5, written last: a head without points, or a damaged one.
      std::vector<uint8_t> entry(c.bytes, 0);
      // The head is five 32-bit values, 20 bytes, beginning with the version and ending with the
      // flags and the index.
      const uint32_t head[] = {c.version, 1, 0, CVelocityPreset::kUser, 5};
      // Copies no more than the entry holds. For the 10-byte entry that is the first two values
      // and half of the third; without the limit the copy would run past the vector.
      std::memcpy(entry.data(), head, std::min(sizeof head, entry.size()));
      const CResRef key(VelocityPresets::kEntryType, 5);
      ASSERT_TRUE(file.AddResEntry(key));
      ASSERT_TRUE(file.PutEntryBytes(key, entry.data(), uint32_t(entry.size())));
      std::filesystem::create_directories(UserPresetFolder());
      ASSERT_EQ(file.SaveAs(CFileSp(UserPresetFile())), 0);

      ASSERT_EQ(program.OpenRoom(), 26);
      const CTimeRoom& room = *program.Room();
      // A damaged entry costs only its own index: 6 is still found at 6, not moved down into the
      // gap.
      EXPECT_EQ(InUseIndices(room), c.inUse);
      const auto& presets = room.VelocityPresets();
      // With a damaged entry, record 5 itself is empty. With the sound one, 0 to 6 are all in use,
      // so an empty record has to follow them.
      EXPECT_TRUE(std::any_of(presets.begin(), presets.end(), [](const VelocityPreset& p) {
        return !p.InUse();
      })) << "an empty record to store into";
    });
  }
}

}  // namespace

namespace {

// The room as the program makes it, built here so that the tests reach it by its own type.
class CurveTrackRoom : public CTimeRoom {
 public:
  using CTimeRoom::CTimeRoom;
};

// Replaces the interface wiring with one whose factory makes the time room as a CurveTrackRoom.
// Opened() relies on this: it dereferences the result of the cast, so it may be called only once a
// room is open.
class CurveTrackRoomProgram : public TimeRoomProgram {
 public:
  CurveTrackRoomProgram() {
    appl.SetInterfaceWiring([this](CUIController& c) {
      // Made at the first wiring and kept, so a later wiring goes on with the same recorder.
      if (!recorder) recorder = std::make_unique<PaletteRecorder>(c.Function());
      // The factory runs after this wiring has returned, so it captures a pointer to the
      // controller by value.
      CUIController* controller = &c;
      c.SetCanvasFactory(
          kWordTimeRoom,
          [controller](CUICommandFunction& f, CResourceEnv* env) -> std::unique_ptr<CPaletteCanvas> {
            return NewCanvas<CurveTrackRoom>(f, env, controller);
          });
      peers.Wire();
    });
  }
  CurveTrackRoom& Opened() { return *dynamic_cast<CurveTrackRoom*>(Room()); }
};

// A two-key track whose own curve bends through (0.5, 0.8), and a row element showing it whose
// text a press makes the curve track's.
struct PresetCurveTrack {
  // The row points to the track and the row element holds the address of the row, so the object
  // must not be copied or moved and has to outlive the room that uses it.
  PresetCurveTrack() : rowElement("bar") {
    bool created = false;
    track.FindOrInsertKey(0.0, created);
    track.FindOrInsertKey(2.0, created);
    auto* curve = new CEaseCurve();
    EXPECT_EQ(curve->Reset(), 0);
    EXPECT_EQ(curve->SetPoint(0.5, 0.8), 0);
    // `true` hands the curve over to the track, so it is not deleted here.
    track.SetEaseCurve(curve, true);
    row.track = &track;
    rowElement.SetUserData(0, reinterpret_cast<intptr_t>(&row));
    text = new CTxElement("bar text");
    rowElement.AddDescendent(text);
  }
  CDoubleTrack track;
  TrackRow row;
  CElement rowElement;
  CTxElement* text = nullptr;
};

// Gives the points as plain values, so that two curves can be compared by content while their
// addresses differ. A null curve gives an empty list.
std::vector<std::pair<float, float>> PointsOf(const CEaseCurve* curve) {
  std::vector<std::pair<float, float>> out;
  if (curve)
    for (int32_t i = 0; i < curve->Count(); ++i) out.emplace_back(curve->Point(i).x, curve->Point(i).y);
  return out;
}

TEST(VelocityPresetStrip, AnEmptySlotStoresTheCurveAndAFilledSlotGivesTheTrackACopy) {
  // Declared before the program, so it is destroyed after it and the room never holds a row that
  // is gone.
  PresetCurveTrack t;
  CurveTrackRoomProgram program;
  program.RunRoom([&](CDocWindow&) {
    ASSERT_EQ(program.OpenRoom(), 26);
    CurveTrackRoom& room = program.Opened();
    // Makes this track the one the slots work on; without a selected track a press stores and
    // applies nothing.
    room.SelectCurveRow(t.text);
    // A copy of the values, taken now because the track's curve is replaced and edited below.
    const auto own = PointsOf(t.track.EaseCurve());

    // Store: slot 4 shows the empty record.
    ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(4), false), 0);
    // A reference to the room's own list, so the checks further down see each later change without
    // asking again.
    const auto& presets = room.VelocityPresets();
    ASSERT_GT(presets.size(), 4u);
    EXPECT_TRUE(presets[4].InUse());
    EXPECT_FALSE(presets[4].BuiltIn());
    EXPECT_NE(presets[4].curve.get(), t.track.EaseCurve()) << "the preset is a copy";
    EXPECT_EQ(PointsOf(presets[4].curve.get()), own);
    ExpectSlotsFrom(room, 0);

    // Apply a shipped preset: the track owns a copy of it.
    ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(3), false), 0);
    ASSERT_NE(t.track.EaseCurve(), nullptr);
    EXPECT_TRUE(t.track.OwnsEaseCurve());
    // Different addresses with equal points show that the track received a copy and not the
    // preset's own curve.
    EXPECT_NE(t.track.EaseCurve(), presets[3].curve.get());
    EXPECT_EQ(PointsOf(t.track.EaseCurve()), PointsOf(presets[3].curve.get()));
    EXPECT_EQ(room.CurveOfRow(), t.track.EaseCurve());
    // A later edit of the track's curve leaves the preset.
    const auto shipped = PointsOf(presets[3].curve.get());
    ASSERT_EQ(t.track.EaseCurve()->SetPoint(0.5, 0.05), 0);
    EXPECT_EQ(PointsOf(presets[3].curve.get()), shipped);

    // Apply the stored one back.
    ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(4), false), 0);
    EXPECT_EQ(PointsOf(t.track.EaseCurve()), own);

    // The straight line removes the curve, and is still there after an Option-click.
    ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(0), true), 0);
    ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(0), false), 0);
    // No curve at all is how a track keeps a straight line.
    EXPECT_EQ(t.track.EaseCurve(), nullptr);
    EXPECT_EQ(room.CurveOfRow(), nullptr);
    EXPECT_TRUE(presets[0].InUse());

    // Without a curve nothing more is stored.
    const size_t count = presets.size();
    // The track has just lost its curve, so there is nothing to copy into the list.
    ASSERT_EQ(room.PressPresetSlot(room.PresetSlot(6), false), 0);
    EXPECT_EQ(presets.size(), count);
    EXPECT_EQ(InUseIndices(room), (std::vector<int32_t>{0, 1, 2, 3, 4}));

    EXPECT_EQ(TimeRoomProgram::Send(room, "ok"), 26);
    // Only the preset stored here reaches the file; the line and the shipped ones are not written
    // as the user's.
    EXPECT_EQ(UserPresetIndices(), std::vector<int32_t>{4});
  });
}

TEST(VelocityPresetStrip, StoringIntoTheLastEmptyRecordOfALongListMakesAnother) {
  const struct {
    const char* what;
    std::vector<int32_t> user;
    int32_t scrolls;
    int32_t slot;  // shows the empty last record
    size_t count;
    // The new record goes after the last slot's index, and whatever lies behind it moves up by
    // one. With nine records and first 8 the last slot shows (8 + 7) % 9 = 6, so the new one
    // becomes 7, the stored one moves from 8 to 9 and first follows to 9. With eight records and
    // first 1 the last slot shows 0, so the new one becomes 1 and first moves to 2.
    int32_t first;
    std::vector<int32_t> inUse;
  } cases[] = {
      {"nine records: a new one after the last slot's index, the strip stays",
       {4, 5, 6, 7},
       1,
       7,
       10,
       1,
       {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"nine records wrapped: the new one goes before slot 0's, the strip moves on with it",
       {4, 5, 6, 7},
       8,
       0,
       10,
       9,
       {0, 1, 2, 3, 4, 5, 6, 8, 9}},
      {"eight records wrapped: the new one lands at slot 0's index, the strip moves on",
       {4, 5, 6},
       1,
       6,
       9,
       2,
       {0, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PresetCurveTrack t;
    CurveTrackRoomProgram program;
    program.RunRoom([&](CDocWindow&) {
      WriteUserPresets(c.user);
      ASSERT_EQ(program.OpenRoom(), 26);
      CurveTrackRoom& room = program.Opened();
      room.SelectCurveRow(t.text);
      // The users' indices leave no gap, so the only empty record is the last one.
      const int32_t empty = int32_t(room.VelocityPresets().size()) - 1;
      for (int32_t i = 0; i < c.scrolls; ++i) ASSERT_EQ(room.ScrollPresetStrip(CTimeRoom::kPresetPlain), 0);
      CImElement* slot = room.PresetSlot(c.slot);
      // Confirms the case's own numbers: (1 + 7) % 9 = 8, (8 + 0) % 9 = 8 and (1 + 6) % 8 = 7.
      ASSERT_EQ(slot->UserData(0), empty);
      ASSERT_EQ(room.PressPresetSlot(slot, false), 0);
      EXPECT_EQ(room.VelocityPresets().size(), c.count);
      EXPECT_EQ(room.FirstPresetSlot(), c.first);
      EXPECT_EQ(InUseIndices(room), c.inUse);
      ExpectSlotsFrom(room, room.FirstPresetSlot());
      // In each case the stored preset ends up as the last record in use, also where the new
      // record moved it up by one.
      const int32_t stored = c.inUse.back();
      EXPECT_EQ(PointsOf(room.VelocityPresets()[size_t(stored)].curve.get()), PointsOf(t.track.EaseCurve()));
    });
  }
}

}  // namespace

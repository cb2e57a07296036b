// The material editor's texture trays: which channel slot a tray fills, putting a new texture
// into a tray (channels, keys, use counts, mapping), the picture thumbnails and the scale slider.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>

#include "MaterialEditorFixture.h"
#include "app/CMenuItem.h"
#include "app/CMenuTable.h"
#include "mateditors/material/ScaleSliderDrag.h"
#include "mateditors/material/TrayMenus.h"
#include "mateditors/material/TraySlots.h"
#include "materials/C3dCImage.h"
#include "materials/C3dCImageList.h"
#include "materials/C3dTexture.h"
#include "materials/CChannelTracks.h"
#include "materials/CPictTexture.h"
#include "math/C3dQuaternion.h"
#include "math/CMath.h"
#include "math/C3dVector.h"
#include "quorl/CImage.h"
#include "quorl/CTxElement.h"
#include "materials/C3dBaseMaterial.h"

namespace {

using TrayMaterial = std::unique_ptr<C3dBaseMaterial>;

// TraySlotOfDriver turns a channel's driver word and a tray number into the texture slot that the
// tray fills in that channel, with -1 for no slot. The third argument decides only what a word
// outside the known list gives, so both choices are run on each row.
TEST(MaterialTraySlots, DriverWordsGiveTheTraysSlot) {
  struct Case {
    uint32_t driver;
    int32_t tray;
    int32_t listed;    // what a tray refresh reads
    int32_t unlisted;  // what the tray texture lookups read
  };
  // Words 2 and 4 use the tray number as the slot: 2 covers trays 0 and 1, 4 reaches tray 2 but
  // not tray 3. The high words name one tray each, 0x10000000 shifted left by the tray number, and
  // that tray fills slot 0. So 0x40000000 with tray 2 gives slot 0, with another tray -1. The two
  // answers differ only for 0x30000000 and 7, which are not listed words. Word 0 and tray numbers
  // outside 0 to 3 give -1 either way.
  const Case cases[] = {
      {0, 0, -1, -1},         {2, 0, 0, 0},          {2, 1, 1, 1},          {2, 2, -1, -1},
      {4, 2, 2, 2},           {4, 3, -1, -1},        {0x10000000, 0, 0, 0}, {0x10000000, 1, -1, -1},
      {0x20000000, 1, 0, 0},  {0x40000000, 2, 0, 0}, {0x80000000, 3, 0, 0}, {0x80000000, 2, -1, -1},
      {0x30000000, 1, -1, 0}, {7, 3, -1, 0},         {2, -1, -1, -1},       {0x10000000, 4, -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TraySlotOfDriver(c.driver, c.tray, UnlistedDriver::kNoSlot), c.listed)
        << c.driver << " " << c.tray;
    EXPECT_EQ(TraySlotOfDriver(c.driver, c.tray, UnlistedDriver::kSlotZero), c.unlisted)
        << c.driver << " " << c.tray;
  }
}

// FirstTrayTexture walks the channels in index order and returns what the tray's slot holds, or
// null when no channel gives it a texture. Both channels here are set up to answer for tray 1, so
// the result depends on the walking order alone.
TEST(MaterialTraySlots, TrayTextureIsTheFirstChannelsSlot) {
  TrayMaterial m(C3dBaseMaterial::Create());
  ASSERT_TRUE(m);
  EXPECT_EQ(FirstTrayTexture(*m, 0, UnlistedDriver::kSlotZero), nullptr);
  C3dTexture* inBump = C3dTexture::Create();
  C3dTexture* inDiffuse = C3dTexture::Create();
  m->Channel(C3dBaseMaterial::kBump).SetTexture(inBump, 1);
  // Under word 2 tray 1 reads slot 1, which is why inBump was put there and not in slot 0.
  m->Channel(C3dBaseMaterial::kBump).driver = 2;
  m->Channel(C3dBaseMaterial::kDiffuse).SetTexture(inDiffuse, 0);
  m->Channel(C3dBaseMaterial::kDiffuse).driver = 0x20000000;
  // Channel 5 (diffuse) comes before channel 10 (bump).
  EXPECT_EQ(FirstTrayTexture(*m, 1, UnlistedDriver::kSlotZero), inDiffuse);
  // Tray 0 finds nothing: the diffuse word belongs to tray 1, and the bump channel's word 2 sends
  // tray 0 to slot 0, which is empty.
  EXPECT_EQ(FirstTrayTexture(*m, 0, UnlistedDriver::kSlotZero), nullptr);
  // A driver of 0 takes the diffuse channel out of the search although its slot still holds a
  // texture, so the later bump channel answers.
  m->Channel(C3dBaseMaterial::kDiffuse).driver = 0;
  EXPECT_EQ(FirstTrayTexture(*m, 1, UnlistedDriver::kSlotZero), inBump);
}

// Two channels driven by tray A, each with a key: the new texture goes into both channels and
// both keys, and ends with one use per slot plus the test's own.
TEST(MaterialTrayTextures, NewTextureForTrayAReplacesItInChannelsAndKeys) {
  TrayMaterial m(C3dBaseMaterial::Create());
  ASSERT_TRUE(m);
  C3dTexture* old = C3dTexture::Create();
  const int32_t channels[2] = {C3dBaseMaterial::kDiffuseColor, C3dBaseMaterial::kSpecular};
  for (int32_t c : channels) {
    // The old texture gets no use from the test, only from the channels and keys, so the test must
    // not read it once it has been replaced.
    m->Channel(c).SetTexture(old, 0);
    m->Channel(c).driver = 0x10000000;
    ASSERT_EQ(m->CreateTrack(c), 0);
    bool created = false;
    ASSERT_EQ(m->Tracks().GetTrack(c)->SetKey(1.0, created), 0);
  }
  C3dTexture* fresh = C3dTexture::Create();
  // The test's own use keeps the new texture alive after the material is destroyed, so its count
  // can still be read at the end.
  fresh->AddUse();
  const uint32_t keyed = PutTrayTexture(*m, *fresh, 0, old, true);
  // The result is a bit mask with bit n set for channel n, covering the channels that took the new
  // texture.
  EXPECT_EQ(keyed, (1u << C3dBaseMaterial::kDiffuseColor) | (1u << C3dBaseMaterial::kSpecular));
  for (int32_t c : channels) {
    EXPECT_EQ(m->Channel(c).slot[0], fresh) << c;
    EXPECT_EQ(ChannelOfKey(*m->Tracks().GetTrack(c)->Key(0), c).slot[0], fresh) << c;
  }
  // Two channel slots, two key slots and the test's own use make five. A newly created texture
  // brings no use of its own into this sum.
  EXPECT_EQ(fresh->UseCount(), 5);
  EXPECT_NE(m->Flags() & C3dBaseMaterial::kTextured, 0u);
  // Destroying the material must give back all four of its uses, those of the keys included.
  m.reset();
  EXPECT_EQ(fresh->UseCount(), 1);
  delete fresh;
}

// The neighbouring slot is the point here: tray 1 under word 2 may touch slot 1 only, so slot 0
// keeps its texture and its count, and slot 2 stays empty.
TEST(MaterialTrayTextures, TrayBOfADriverTwoChannelReplacesSlotOneOnly) {
  TrayMaterial m(C3dBaseMaterial::Create());
  ASSERT_TRUE(m);
  C3dTexture* slotA = C3dTexture::Create();
  C3dTexture* slotB = C3dTexture::Create();
  slotA->AddUse();
  // This reference points into the material, so it must not be used after the material is reset.
  CMatChannel& channel = m->Channel(C3dBaseMaterial::kReflect);
  channel.SetTexture(slotA, 0);
  channel.SetTexture(slotB, 1);
  channel.driver = 2;
  C3dTexture* fresh = C3dTexture::Create();
  fresh->AddUse();
  EXPECT_EQ(PutTrayTexture(*m, *fresh, 1, slotB, false), 1u << C3dBaseMaterial::kReflect);
  EXPECT_EQ(channel.slot[0], slotA);
  EXPECT_EQ(channel.slot[1], fresh);
  EXPECT_EQ(channel.slot[2], nullptr);
  // One use is the test's and one the channel's, which shows that replacing slot 1 neither dropped
  // nor added a use on slot 0.
  EXPECT_EQ(slotA->UseCount(), 2);
  EXPECT_EQ(fresh->UseCount(), 2);
  m.reset();
  EXPECT_EQ(slotA->UseCount(), 1);
  EXPECT_EQ(fresh->UseCount(), 1);
  delete slotA;
  delete fresh;
}

// Each part of the mapping gets a recognisable value, so a part that was not carried over shows
// up. The values are only stored and read back, never calculated with, so the tests can compare
// them exactly.
void SetOddMapping(C3dBaseTexture& texture) {
  texture.SetMapping(7, 1);
  texture.SetScale(C3dVector(0.5, 2.0, 3.0));
  texture.SetOffset(C3dVector(0.25, -1.0, 0.0));
  // The components are given in the order x, y, z, w, and form a unit quaternion: 0.36 + 0.64 = 1.
  texture.SetRotation(C3dQuaternion(0.0, 0.6, 0.0, 0.8));
}

// The mapping travels only when asked and between textures of one kind: another picture
// keeps the tray's mapping, a procedural texture replacing a picture does not.
TEST(MaterialTrayTextures, MappingTravelsBetweenTexturesOfOneKind) {
  // The mapping is expected to travel only when keepMapping is set and both textures are of one
  // kind. The second row fails the first condition, the third row the second.
  struct Case {
    bool oldIsPicture;
    bool newIsPicture;
    bool keepMapping;
    bool travels;
  };
  const Case cases[] = {{true, true, true, true},
                        {true, true, false, false},
                        {true, false, true, false},
                        {false, false, true, true}};
  for (const Case& c : cases) {
    TrayMaterial m(C3dBaseMaterial::Create());
    ASSERT_TRUE(m);
    C3dBaseTexture* old = c.oldIsPicture ? static_cast<C3dBaseTexture*>(CPictTexture::Create())
                                         : static_cast<C3dBaseTexture*>(C3dTexture::Create());
    SetOddMapping(*old);
    m->Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(old, 0);
    m->Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x40000000;
    C3dBaseTexture* fresh = c.newIsPicture ? static_cast<C3dBaseTexture*>(CPictTexture::Create())
                                           : static_cast<C3dBaseTexture*>(C3dTexture::Create());
    // The mode has to be read before the call, because the call may overwrite it with the old
    // texture's mode.
    const int32_t defaultMode = fresh->MappingMode();
    // Neither texture is held by the test. The new one lives on through the channel's use, so it
    // can be read only while the material exists.
    PutTrayTexture(*m, *fresh, 2, old, c.keepMapping);
    ASSERT_EQ(m->Channel(C3dBaseMaterial::kDiffuseColor).slot[0], fresh);
    if (c.travels) {
      EXPECT_EQ(fresh->MappingMode(), 7);
      EXPECT_EQ(fresh->MappingFlags(), 1u);
      EXPECT_EQ(fresh->Scale().y, 2.0);
      EXPECT_EQ(fresh->Offset().x, 0.25);
      EXPECT_EQ(fresh->Rotation().w, 0.8);
    } else {
      EXPECT_EQ(fresh->MappingMode(), defaultMode);
      EXPECT_NE(fresh->Scale().y, 2.0);
    }
  }
}

// Each result pixel is 255 minus the source's top byte, repeated in the three low bytes with the
// top byte left zero. For example 0x80123456 gives 0xFF - 0x80 = 0x7F and so 0x7F7F7F; the
// source's colour bytes have no influence.
TEST(MaterialTrayThumbnails, PictureValueThumbnailIsTheInvertedTopByte) {
  CImage colour(3, 2);
  const uint32_t pixels[6] = {0x00FFFFFF, 0xFF000000, 0x80123456, 0x01000000, 0xFE00FF00, 0x7F7F7F7F};
  for (int32_t i = 0; i < 6; ++i) colour.SetPixel(i % 3, i / 3, pixels[i]);
  // The target starts without a size; the call has to give it the source's width and height.
  CImage value;
  ASSERT_EQ(MakeInvertedAlphaImage(colour, value), 0);
  ASSERT_EQ(value.Width(), 3);
  ASSERT_EQ(value.Height(), 2);
  const uint32_t expected[6] = {0xFFFFFF, 0x000000, 0x7F7F7F, 0xFEFEFE, 0x010101, 0x808080};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(value.Pixel(i % 3, i / 3), expected[i]) << i;
}

// With shift the starting scales are ignored and all three axes get 1 - origin / height. For
// height 40 the origins 0, 10 and 40 give 1, 0.75 and 0, and the axis that started at zero follows
// like the others.
TEST(MaterialTrayScaleSlider, ShiftSetsAllScalesFromTheOrigin) {
  ScaleSliderDrag drag(C3dVector(2.0, 0.0, 5.0), true);
  C3dVector scales;
  const int32_t origins[] = {0, 10, 40};
  for (int32_t o : origins) {
    drag.ScalesAt(o, 40, scales);
    for (int32_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(scales[i], 1.0 - o / 40.0) << o;
  }
}

// Without shift each starting scale is divided by k = origin / height + 0.5. At origin 0 of 40, k
// is 0.5, so 2 becomes 4 and 1 becomes 2, while zero stays zero until k exceeds one.
TEST(MaterialTrayScaleSlider, WithoutShiftScalesDivideAndAZeroScaleWakesPastOne) {
  // One drag object serves all the calls because it remembers whether the zero scale has been
  // woken. The order of the calls therefore matters.
  ScaleSliderDrag drag(C3dVector(2.0, 0.0, 1.0), false);
  C3dVector scales;
  drag.ScalesAt(0, 40, scales);  // k = 0.5
  EXPECT_DOUBLE_EQ(scales.x, 4.0);
  EXPECT_DOUBLE_EQ(scales.y, 0.0);
  EXPECT_DOUBLE_EQ(scales.z, 2.0);
  drag.ScalesAt(20, 40, scales);  // k = 1: not past one yet
  EXPECT_DOUBLE_EQ(scales.y, 0.0);
  drag.ScalesAt(40, 40, scales);  // k = 1.5
  // The division starts from the 2.0 the drag began with, not from the 4.0 of the earlier call, so
  // the scales do not drift as the slider moves back and forth.
  EXPECT_DOUBLE_EQ(scales.x, 2.0 / 1.5);
  EXPECT_DOUBLE_EQ(scales.y, 0.1 / 1.5);
  // Back below one the woken scale stays 0.1 for the rest of the drag.
  drag.ScalesAt(0, 40, scales);
  // The woken axis now counts as starting at 0.1, and 0.1 / 0.5 = 0.2.
  EXPECT_DOUBLE_EQ(scales.y, 0.2);
}

// Menu 702 as the canvas gives it: the eleven mapping modes, a separator, the switch.
std::unique_ptr<CMenuTable> NewMappingMenu() {
  auto menu = std::make_unique<CMenuTable>();
  EXPECT_EQ(menu->BuildPopup(), 0);
  for (int32_t i = 1; i <= 13; ++i) {
    CMenuItem item;
    item.SetText(i == 12 ? "-" : "mode");
    item.flags = i == 12 ? CMenuItem::kSeparator : CMenuItem::kCheckable;
    // The switch sits in thirteenth place but carries its own command value, so code that handles
    // the menu must not take command and position to be the same there.
    item.command = i == 13 ? intptr_t(kMappingSwitchCommand) : i;
    EXPECT_TRUE(menu->AddItem(item));
  }
  return menu;
}

// Item numbers count from 1 and modes from 0, so item 3 sets mode 2. The switch flips bit 0 of the
// flags and leaves the rest: 7 becomes 6, and 6 becomes 7 again.
TEST(MaterialTrayMenus, MappingItemsSetTheModeAndTheSwitchTogglesOnlyItsBit) {
  struct Case {
    int32_t mode;
    uint32_t flags;
    int32_t item;
    int32_t newMode;
    uint32_t newFlags;
    bool textFollows;
  };
  // The last column is true only in the rows where the mode really changes. Choosing item 11 while
  // the mode is already 10 gives false, as does the switch. Items 0 and 14 lie outside the menu
  // and must change nothing.
  const Case cases[] = {
      {0, 0, 13, 0, 1, false}, {4, 0x7, 13, 4, 0x6, false}, {4, 0x6, 13, 4, 0x7, false},
      {0, 1, 3, 2, 1, true},   {10, 0, 11, 10, 0, false},   {2, 0, 1, 0, 0, true},
      {2, 0, 0, 2, 0, false},  {2, 0, 14, 2, 0, false},
  };
  std::unique_ptr<CMenuTable> menu = NewMappingMenu();
  for (const Case& c : cases) {
    std::unique_ptr<C3dTexture> texture(C3dTexture::Create());
    texture->SetMapping(c.mode, c.flags);
    EXPECT_EQ(ApplyMappingItem(*texture, *menu, c.item), c.textFollows) << c.item;
    EXPECT_EQ(texture->MappingMode(), c.newMode) << c.item;
    EXPECT_EQ(texture->MappingFlags(), c.newFlags) << c.item;
  }
}

// The mapping menu on a picture texture: "Parametric" (the first kind) moves a picture whose
// offset still centres it by half a tile, so it shows whole in the middle; a moved one stays.
TEST(MaterialTrayMenus, TheFirstMappingKeepsANewPictureInTheMiddle) {
  std::unique_ptr<CMenuTable> menu = NewMappingMenu();
  std::unique_ptr<CPictTexture> picture(CPictTexture::Create());
  picture->CentreOnObject();
  EXPECT_TRUE(ApplyMappingItem(*picture, *menu, 1));
  EXPECT_EQ(picture->MappingMode(), 0);
  EXPECT_EQ(picture->Offset().x, 0.5);
  EXPECT_EQ(picture->Offset().z, 0.5);
  picture->SetOffset(C3dVector(0.1, 0.1, 0.1));
  EXPECT_TRUE(ApplyMappingItem(*picture, *menu, 3));
  EXPECT_EQ(picture->Offset().x, 0.1) << "the user's offset stays";
}

class MaterialTrayPictureMenu : public ::testing::Test {
 protected:
  // If creating the list fails here, googletest skips the test body but still calls TearDown.
  void SetUp() override { ASSERT_EQ(C3dBaseTexture::CreatePictureList(), 0); }
  void TearDown() override { C3dBaseTexture::DeletePictureList(); }
};

TEST_F(MaterialTrayPictureMenu, ListsThePicturesAndRandomChoiceIsOneOfThem) {
  C3dCImageList pictures;
  ASSERT_TRUE(pictures.IsValid());
  // The middle name is there to be cut: the menu shows at most 31 characters of it.
  const char* names[] = {"Rock", "A picture name longer than thirty-one characters", "Sand"};
  for (const char* name : names) {
    C3dCImage* picture = nullptr;
    ASSERT_EQ(pictures.NewImage(picture, 4, 4), 0);
    picture->SetName(name);
  }
  CMenuTable menu;
  ASSERT_EQ(menu.BuildPopup(), 0);
  int32_t id = -1;
  ASSERT_EQ(FillPictureMenu(menu, &pictures), 0);
  ASSERT_EQ(menu.Count(), 3);
  for (int32_t i = 0; i < 3; ++i) {
    // A menu item's command is the picture's resource id, and FindPictureById leads from it back
    // to the same picture. This round trip is what links a menu choice to an image.
    EXPECT_EQ(menu.ItemCommand(i), pictures.At(i)->ResourceId());
    EXPECT_EQ(menu.Item(i).flags, CMenuItem::kCheckable);
    EXPECT_EQ(FindPictureById(&pictures, int32_t(menu.ItemCommand(i))), pictures.At(i));
  }
  EXPECT_EQ(menu.Item(0).Text(), "Rock");
  EXPECT_EQ(menu.Item(1).Text().size(), 31u);
  // Refilling replaces the items rather than adding to them.
  ASSERT_EQ(FillPictureMenu(menu, &pictures), 0);
  EXPECT_EQ(menu.Count(), 3);
  // Setting the shared random generator to a fixed seed makes the 30 draws the same on each run,
  // so the check that all three pictures turn up cannot fail by chance.
  CMath::gs() = CRndSeed{7, 3, 5};
  bool seen[3] = {false, false, false};
  for (int32_t draw = 0; draw < 30; ++draw) {
    ASSERT_EQ(RandomPictureId(menu, id), 0);
    C3dCImage* chosen = FindPictureById(&pictures, id);
    ASSERT_NE(chosen, nullptr);
    for (int32_t i = 0; i < 3; ++i) seen[i] = seen[i] || chosen == pictures.At(i);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  CMenuTable empty;
  ASSERT_EQ(empty.BuildPopup(), 0);
  // A null list is accepted and leaves the menu without items. Only the random choice reports that
  // there is no picture.
  ASSERT_EQ(FillPictureMenu(empty, nullptr), 0);
  EXPECT_EQ(RandomPictureId(empty, id), kResultNoPicture);
}

// ---- The trays in the editor ----------------------------------------------------------------

class MaterialTrayEditor : public MaterialEditorTest {
 protected:
  // Slots of the working material's channels and of their keys that hold the texture.
  static int32_t SlotsHolding(C3dBaseMaterial& m, const C3dBaseTexture* texture) {
    // This counts slots, not channels: a texture held twice by one channel adds two, just as it
    // would hold two uses. The tests compare the sum with the texture's use count.
    int32_t uses = 0;
    for (int32_t c = 0; c < C3dBaseMaterial::kChannelCount; ++c) {
      for (C3dBaseTexture* slot : m.Channel(c).slot) uses += slot == texture;
      // A material may have no tracks, and a channel may have no track of its own. Either case
      // leaves a null pointer here and skips the key loop.
      CAnimTrack* track = m.HasTracks() ? m.Tracks().GetTrack(c) : nullptr;
      for (int32_t k = 0; track && k < track->KeyCount(); ++k)
        for (C3dBaseTexture* slot : ChannelOfKey(*track->Key(k), c).slot) uses += slot == texture;
    }
    return uses;
  }
  static C3dBaseTexture* TrayWord(CMaterialEditor& editor, int32_t tray) {
    // The tray keeps its texture as a plain user word, so the type is lost. Reading it back as the
    // base type lets callers find out with GetKind or dynamic_cast what it is.
    return reinterpret_cast<C3dBaseTexture*>(editor.Tray(tray)->UserData(CMaterialEditor::kTrayTextureWord));
  }
};

TEST_F(MaterialTrayEditor, NewTextureForTrayAGoesIntoBothChannelsAndTheirKeysAndKeysThem) {
  // The starting values cannot pass the checks below: the two use counts differ, and so do the two
  // texts. An ASSERT inside the callback only leaves the callback, so a run that stops early still
  // fails at the end.
  int32_t slotsInChannels = -1, uses = -1, expectedUses = -2, keyedChannels = -1;
  bool trayShowsIt = false;
  std::string mappingText, expectedMapping = "?";
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 30, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dBaseMaterial& m = editor->Working();
        C3dTexture* old = C3dTexture::Create();
        for (int32_t c : {int32_t(C3dBaseMaterial::kAmbientColor), int32_t(C3dBaseMaterial::kBump)}) {
          m.Channel(c).SetTexture(old, 0);
          m.Channel(c).driver = 0x10000000;
        }
        editor->RefreshTrays();
        CTimeContext& clock = w.Model().Clock();
        // Auto key must be on before the texture is set, since the test expects that call to key
        // both channels.
        clock.autoKey = true;
        C3dTexture* fresh = C3dTexture::Create();
        fresh->AddUse();  // the test's own hold
        EXPECT_EQ(editor->SetTrayTexture(fresh, 0, true), 0);
        slotsInChannels = (m.Channel(C3dBaseMaterial::kAmbientColor).slot[0] == fresh) +
                          (m.Channel(C3dBaseMaterial::kBump).slot[0] == fresh);
        keyedChannels = 0;
        for (int32_t c : {int32_t(C3dBaseMaterial::kAmbientColor), int32_t(C3dBaseMaterial::kBump)}) {
          CAnimTrack* track = m.Tracks().GetTrack(c);
          keyedChannels += track && track->KeyCount() > 0;
        }
        trayShowsIt = TrayWord(*editor, 0) == fresh && editor->Tray(0)->IsShown();
        // The tray's second entry names the texture's mapping kind from the canvas's list.
        static const char* const kKinds[] = {"Object Space",         "World Space",         "Parametric",
                                             "Parametric, Sized",    "Planar from Above",   "Spherical",
                                             "Cylindrical",          "Reflection",          "Scattered",
                                             "Projected from Above", "Projected from Front"};
        auto* kind = dynamic_cast<CTxElement*>(editor->Tray(0)->Descendency()[1]);
        ASSERT_NE(kind, nullptr);
        // The cast to size_t also catches a negative mode, which turns into a huge number, so the
        // name table is never read out of bounds.
        ASSERT_LT(size_t(fresh->MappingMode()), std::size(kKinds));
        mappingText = kind->ShownText();
        expectedMapping = kKinds[fresh->MappingMode()];
        uses = fresh->UseCount();
        // The expected count is taken from the slots found, so it holds however many keys the call
        // has made.
        expectedUses = SlotsHolding(m, fresh) + 1 /* the tray */ + 1 /* the test */;
        fresh->DropUse();
      },
      400);
  EXPECT_EQ(slotsInChannels, 2);
  EXPECT_EQ(keyedChannels, 2);
  EXPECT_TRUE(trayShowsIt);
  EXPECT_EQ(mappingText, expectedMapping);
  EXPECT_EQ(uses, expectedUses);
}

// The same button is pressed on two trays. Tray 0 holds a procedural texture and must keep that
// very object; tray 1 holds a picture and must get a new procedural texture with a mapping of its
// own.
TEST_F(MaterialTrayEditor, TextureSelectionKeepsAProceduralTrayAndReplacesAPictureWithoutItsMapping) {
  bool proceduralKept = false, pictureReplaced = false, mappingDropped = false;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 31, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dBaseMaterial& m = editor->Working();
        C3dTexture* procedural = C3dTexture::Create();
        m.Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(procedural, 0);
        m.Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000;
        CPictTexture* picture = CPictTexture::Create();
        picture->SetMapping(6, 1);
        picture->SetScale(C3dVector(7.0, 7.0, 7.0));
        m.Channel(C3dBaseMaterial::kSpecular).SetTexture(picture, 0);
        m.Channel(C3dBaseMaterial::kSpecular).driver = 0x20000000;
        // The channels were written directly, so the trays have to be refreshed before a button
        // acts on what they hold.
        editor->RefreshTrays();
        CElementMessage onProcedural = Press("tray texture sel", CMaterialEditor::kCanvasName, "0");
        EXPECT_EQ(editor->HandleButtonMessage(onProcedural), kResultHandled);
        proceduralKept = m.Channel(C3dBaseMaterial::kDiffuseColor).slot[0] == procedural &&
                         TrayWord(*editor, 0) == procedural;
        CElementMessage onPicture = Press("tray texture sel", CMaterialEditor::kCanvasName, "1");
        EXPECT_EQ(editor->HandleButtonMessage(onPicture), kResultHandled);
        // The slot is read again because the test holds no use on the picture; the old pointer
        // must not be followed once the picture has been replaced.
        C3dBaseTexture* now = m.Channel(C3dBaseMaterial::kSpecular).slot[0];
        pictureReplaced =
            now && now->GetKind() == C3dBaseTexture::kProceduralKind && TrayWord(*editor, 1) == now;
        mappingDropped = now && now->MappingMode() != 6 && now->Scale().x != 7.0;
      },
      400);
  EXPECT_TRUE(proceduralKept) << "a procedural tray stays as it is";
  EXPECT_TRUE(pictureReplaced);
  EXPECT_TRUE(mappingDropped) << "the picture's mapping does not travel to a procedural texture";
}

TEST_F(MaterialTrayEditor, PictureTrayValueAndBumpThumbnailsShowTheInvertedAlpha) {
  uint32_t value = 0, bump = 0, colour = 0;
  int32_t answer = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 32, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        auto* image = new C3dCImage;
        ASSERT_EQ(image->Create(8, 8), 0);
        // The pixels are all alike, so the place sampled in the thumbnail does not matter. The top
        // byte 0x40 should come out inverted as 0xFF - 0x40 = 0xBF in the value and bump
        // thumbnails.
        for (int32_t i = 0; i < 64; ++i) image->Pixels()[i] = 0x40A0B0C0u;
        CPictTexture* texture = nullptr;
        ASSERT_EQ(CPictTexture::CreateWithImage(texture, image), 0);
        editor->Working().Channel(C3dBaseMaterial::kDiffuse).SetTexture(texture, 0);
        editor->Working().Channel(C3dBaseMaterial::kDiffuse).driver = 0x40000000;
        editor->RefreshTrays();
        // One call need not finish all the thumbnails. The loop repeats until the call reports
        // kResultHandled and gives up after eight passes, so a renderer that never finishes fails
        // the test instead of hanging it.
        for (int32_t pass = 0; pass < 8 && answer != kResultHandled; ++pass)
          answer = editor->RenderTrayThumbnails();
        colour = editor->Thumbnail(2, 0)->Image()->Pixel(3, 3);
        value = editor->Thumbnail(2, 1)->Image()->Pixel(3, 3);
        bump = editor->Thumbnail(2, 2)->Image()->Pixel(3, 3);
      },
      400);
  EXPECT_EQ(answer, kResultHandled);
  EXPECT_EQ(colour & 0xFFFFFFu, 0xA0B0C0u);
  EXPECT_EQ(value & 0xFFFFFFu, 0xBFBFBFu);
  EXPECT_EQ(bump & 0xFFFFFFu, 0xBFBFBFu);
}

TEST_F(MaterialTrayEditor, AnotherPictureFromTheMenuKeepsTheTraysMapping) {
  bool otherPicture = false, mappingKept = false;
  int32_t randomAnswer = -1;
  RunWithWindow(
      [&](CDocWindow& w) {
        AddTaggedCube(w, 33, true);
        CMaterialEditor* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        C3dCImageList* pictures = C3dCImageList::Shared();
        ASSERT_NE(pictures, nullptr);
        C3dCImage* first = nullptr;
        C3dCImage* second = nullptr;
        ASSERT_EQ(pictures->NewImage(first, 4, 4), 0);
        ASSERT_EQ(pictures->NewImage(second, 4, 4), 0);
        CPictTexture* texture = nullptr;
        ASSERT_EQ(CPictTexture::CreateWithImage(texture, first), 0);
        SetOddMapping(*texture);
        editor->Working().Channel(C3dBaseMaterial::kTransColor).SetTexture(texture, 0);
        editor->Working().Channel(C3dBaseMaterial::kTransColor).driver = 0x80000000;
        editor->RefreshTrays();
        // The menu is filled after both pictures are in the list, so the second one's id is there
        // to be chosen.
        ASSERT_EQ(editor->FillPictureMenu(), 0);
        ASSERT_EQ(editor->SetTrayPicture(3, second->ResourceId()), 0);
        auto* now =
            dynamic_cast<CPictTexture*>(editor->Working().Channel(C3dBaseMaterial::kTransColor).slot[0]);
        // These results are gathered before the random choice below, which puts another texture
        // into the same slot.
        otherPicture = now && now->Image() == second;
        mappingKept = now && now->MappingMode() == 7 && now->MappingFlags() == 1u && now->Scale().z == 3.0 &&
                      now->Offset().x == 0.25 && now->Rotation().y == 0.6;
        // A random picture does not keep the mapping, but still comes from the list.
        randomAnswer = editor->SetTrayPicture(3, -1);
      },
      400);
  EXPECT_TRUE(otherPicture);
  EXPECT_TRUE(mappingKept);
  EXPECT_EQ(randomAnswer, 0);
}

// Pict on a procedural tray puts one of the document's pictures in it, however the list changed
// since the editor opened: pictures loaded afterwards, or their ids renewed by a later load.
TEST_F(MaterialTrayEditor, PictOnAProceduralTrayTakesAPictureTheDocumentHoldsNow) {
  struct Case {
    const char* what;
    bool oneBeforeOpening;  // a picture with an id of its own (as read from a file) is there first
  };
  const Case cases[] = {
      {"the first picture loaded with the editor open", false},
      {"another picture loaded renews the ids the editor saw", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool pictureInTray = false, pictureInChannel = false;
    RunWithWindow(
        [&](CDocWindow& w) {
          AddTaggedCube(w, 34, true);
          C3dCImageList* pictures = C3dCImageList::Shared();
          ASSERT_NE(pictures, nullptr);
          C3dCImage* stored = nullptr;
          if (c.oneBeforeOpening) {
            ASSERT_EQ(pictures->NewImage(stored, 4, 4), 0);
            // The id is moved away from the picture's identity, so the editor opens with an id
            // that a later load can renew.
            stored->SetResourceId(stored->Identity() + 1000);
          }
          CMaterialEditor* editor = OpenEditor();
          ASSERT_NE(editor, nullptr);
          // The picture is added only after the editor has opened, so anything the editor noted
          // about the list at opening is out of date when the tray asks for a picture.
          C3dCImage* loaded = nullptr;
          ASSERT_EQ(pictures->NewImage(loaded, 4, 4), 0);
          C3dTexture* procedural = C3dTexture::Create();
          C3dBaseMaterial& m = editor->Working();
          m.Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(procedural, 0);
          m.Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000;
          editor->RefreshTrays();
          EXPECT_EQ(editor->UsePictureTexture(0), 0);
          auto* inTray = dynamic_cast<CPictTexture*>(TrayWord(*editor, 0));
          // Either picture is a right answer, since the choice may be random. The null check
          // matters in the first case, where stored is null and a texture without an image would
          // otherwise count as listed.
          auto isListed = [&](const C3dCImage* image) {
            return image && (image == loaded || image == stored);
          };
          pictureInTray = inTray && isListed(inTray->Image());
          auto* inChannel = dynamic_cast<CPictTexture*>(m.Channel(C3dBaseMaterial::kDiffuseColor).slot[0]);
          pictureInChannel = inChannel && isListed(inChannel->Image());
        },
        400);
    EXPECT_TRUE(pictureInTray) << "the tray does not show one of the document's pictures";
    EXPECT_TRUE(pictureInChannel) << "the channel does not take one of the document's pictures";
  }
}

TEST_F(MaterialTrayEditor, ScaleSliderDragSetsTheScalesAndSlidesBack) {
  struct Case {
    bool shift;
    int32_t dy;
  };
  const Case cases[] = {{false, 13}, {true, 13}, {false, -20}, {false, 50}};
  for (const Case& c : cases) {
    double scales[3] = {-1, -1, -1};
    int32_t height = 0, originAfter = -1;
    RunWithWindow(
        [&](CDocWindow& w) {
          AddTaggedCube(w, 34, true);
          CMaterialEditor* editor = OpenEditor();
          ASSERT_NE(editor, nullptr);
          C3dTexture* texture = C3dTexture::Create();
          // The middle scale starts at zero so that the real drag also runs through the waking
          // rule, which applies only once k passes one.
          texture->SetScale(C3dVector(1.0, 0.0, 2.0));
          editor->Working().Channel(C3dBaseMaterial::kMetallic).SetTexture(texture, 0);
          editor->Working().Channel(C3dBaseMaterial::kMetallic).driver = 0x10000000;
          editor->RefreshTrays();
          CImElement* slider = editor->ScaleSlider(0);
          ASSERT_EQ(slider->ImOpacity(), 1.0) << "a tray with a texture lights its slider";
          height = slider->Image()->Height();
          const QRect r = slider->PhLocation();
          CScriptDriver s = Script();
          // Shift goes down before the press and comes up after the release, so it is held for the
          // whole drag.
          if (c.shift) s.KeyDown(0x10, 0, kModShift).WaitMs(10);
          s.PressAt(Desktop({(r.left + r.right) / 2, (r.top + r.bottom) / 2})).WaitMs(30);
          s.MoveBy(0, c.dy).WaitMs(30).Release().WaitMs(100);
          if (c.shift) s.KeyUp(0x10, 0).WaitMs(10);
          // Texture and slider are captured by value because they are locals of the window
          // callback, which may have returned when this step runs. The wait before it gives the
          // slider time to slide back.
          s.Then([&, texture, slider](CConsole&) {
            for (int32_t i = 0; i < 3; ++i) scales[i] = texture->Scale()[i];
            originAfter = slider->ImLogicalOrigin().y;
          });
        },
        600);
    // A height of zero means the callback stopped early; ending here also keeps the next line from
    // dividing by zero.
    ASSERT_GT(height, 0);
    // The drag starts from the slider's lit position, so the mouse travel is added to that and
    // taken as a share of the image height.
    const double o = double(CMaterialEditor::kScaleSliderLitY + c.dy) / height;
    const double k = o + 0.5;
    // These are the rules of the slider tests above, worked out from the real height. An o of 0.75
    // would give 0.25 on all axes with shift; without it k is 1.25 and the scales are 0.8, 0.08
    // and 1.6.
    const double expected[3] = {c.shift ? 1.0 - o : 1.0 / k, c.shift ? 1.0 - o : (k > 1.0 ? 0.1 / k : 0.0),
                                c.shift ? 1.0 - o : 2.0 / k};
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_NEAR(scales[i], expected[i], 1e-9) << c.shift << " " << c.dy << " " << i;
    EXPECT_EQ(originAfter, CMaterialEditor::kScaleSliderLitY) << "the slider slides back";
  }
}

// The trays' uses go with the editor, even when the program ends while it is open: a texture the
// test holds too is left with the test's use alone.
TEST(MaterialTrayUses, TheTraysLetTheirTexturesGoWhenTheProgramEndsWithTheEditorOpen) {
  C3dTexture* texture = C3dTexture::Create();
  ASSERT_NE(texture, nullptr);
  texture->AddUse();  // the test's own
  int32_t whileOpen = -1, runResult = -1;
  {
    // The program lives in a block of its own instead of a fixture, so it is gone, editor and
    // trays included, before the use count is checked.
    MaterialEditorProgram program;
    program.RunWithWindow(
        [&](CDocWindow& w) {
          MaterialEditorProgram::AddTaggedCube(w, 35, true);
          CMaterialEditor* editor = program.OpenEditor();
          ASSERT_NE(editor, nullptr);
          editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).SetTexture(texture, 0);
          editor->Working().Channel(C3dBaseMaterial::kDiffuseColor).driver = 0x10000000;
          editor->RefreshTrays();
          whileOpen = texture->UseCount();
        },
        400);
    // The result is copied out while the program object still exists.
    runResult = program.runResult;
  }
  EXPECT_EQ(runResult, 0);
  EXPECT_EQ(whileOpen, 3) << "the test's, the channel's and the tray's";
  EXPECT_EQ(texture->UseCount(), 1) << "only the test's use is left";
  // DropUse returns the uses that remain. The texture is deleted only when none are left, so a use
  // that was wrongly kept does not also lead to a deletion under its holder.
  if (texture->DropUse() <= 0) delete texture;
}

}  // namespace

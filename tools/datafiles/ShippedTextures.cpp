/*
 * Holds the shipped texture presets as tables of layers and turns one such recipe into a live
 * texture. MakeCategories fills the tables with the help of small builders for curves, colour
 * ramps, cracks and wood grain; ShippedTextureCategories builds them once and keeps them.
 * FindTextureRecipe looks a preset up by name in that shared list, and MakeTexture copies its
 * layers into the engine's data, packs each pattern into a noise code, tilts flat patterns, rounds
 * the numbers as the stored form does and then prepares the texture. Pointers to recipes lead into
 * the shared list, so it must not change after it is built.
 */
#include "tools/datafiles/ShippedTextures.h"

#include <algorithm>
#include <numbers>

#include "materials/C3dTexture.h"
#include "materials/StoredTxtData.h"
#include "scene/animation/ElementIds.h"

namespace {

// A layer with kAll feeds value, colour and bump. MakeTexture ORs the flags of its layers
// together, so one such layer is enough to switch all three on in the texture's own flags.
constexpr uint32_t kAll = kTxtValue | kTxtColor | kTxtBump;

// Pattern kinds of the texture engine used here.
enum : int32_t {
  // These numbers go straight into the noise code, so they must stay as the engine knows them.
  // They must also stay below 64: NoiseCode multiplies them by 4, and the octave field begins at
  // 256.
  kSine = 1,
  kBlocks = 4,
  kValueNoise = 5,
  kSmoothNoise = 6,
  kNoisyWave = 7,
  kFourOctaves = 9,
  kWarped = 10,
  kCellSpots = 11,
  kAxisValleys = 14,
  kBanded = 15,
  kHexValleys = 16,
  kRipples = 17,
  kTriangleWave = 19,
  kSharpened = 20,
  kRidges = 21,
  kBubbles = 23,
};

// Value curves.
constexpr CTxtFilter Steps(int32_t n, float a, float b) { return {1, n, a, b}; }
// The second field is the step count, which only Steps fills; the curves without steps leave it 0.
constexpr CTxtFilter Power(float a, float b) { return {5, 0, a, b}; }
// MakeTexture rounds angles, frequencies and amplitudes to whole numbers but leaves curves alone,
// so fractions such as -0.5 or 2.2 reach the texture as written here.
constexpr CTxtFilter Linear(float a, float b) { return {7, 0, a, b}; }
constexpr CTxtFilter Smooth(float a, float b) { return {12, 0, a, b}; }

// Colour maps: a ramp through three colours, sharp or smooth at the middle.
constexpr CTxtColorMap Ramp(uint32_t low, uint32_t middle, uint32_t high) {
  // Both ramps take their colours in order of rising value and differ only in the kind, 6 here and
  // 4 in SmoothRamp. To turn a pattern inside out, swap the outer colours: the lava cracks run
  // from bright to dark that way, so that the valleys glow.
  return {6, kTxtColorModeRgb, low, middle, high};
}
constexpr CTxtColorMap SmoothRamp(uint32_t low, uint32_t middle, uint32_t high) {
  return {4, kTxtColorModeRgb, low, middle, high};
}

// Blend modes.
enum : int32_t { kAverage = 2, kMultiply = 3, kLighter = 4, kDarker = 5, kAdd = 6, kMixByNew = 9 };

// Packs four fields into one number: dims in the lowest two bits (0 to 3, where 1 means a 2-D
// pattern), the pattern in the six bits above, and 10 * mode + count from 256 upward. The count
// must stay within 0 to 9, since a count of 10 in mode 0 would read the same as a count of 0 in
// mode 1. The gravel domes, pattern 23 with dims 1, mode 12 and count 1, give 1 + 92 + 256 * 121 =
// 31069.
constexpr int32_t NoiseCode(int32_t pattern, int32_t dims, int32_t mode, int32_t count) {
  return dims + 4 * pattern + 256 * (10 * mode + count);
}

// Cracks: the valleys of six families of planes, which any face cuts as straight lines (a sphere
// bends them; level ground, walls and slopes show rails). Turned so that level ground and upright
// faces cut every family aslant, and moved by a slow phase (a cell 12 spacings wide) by up to
// `bend` / 10 spacings, so that no crack runs straight for more than a few plates. Of two
// dimensions (three families, tilted to show on level ground) they would stay the same along one
// direction, and slopes along it would show straight bands whatever the phase.
TextureLayer Cracks(uint32_t outputs, float frequency, float bend, CTxtFilter curve, CTxtColorMap colours) {
  // The same frequency on all three axes keeps the plates from being stretched. The two angles are
  // the turn that sets every family aslant; setting either back to 0 may bring the straight rails
  // back on level ground or walls. Phase frequency is fixed while the pattern frequency is the
  // caller's, so a caller chooses the plate size and the bend, not the shape of the phase.
  return TextureLayer{.outputs = outputs,
                      .pattern = kHexValleys,
                      .frequency = {frequency, frequency, frequency},
                      .angle1 = 30,
                      .angle2 = 40,
                      .phasePattern = kSmoothNoise,
                      .phaseOctaves = 1,
                      .phaseAmplitude = bend,
                      .phaseFrequency = {30, 30, 30},
                      .curve = curve,
                      .colours = colours};
}

// The order of the categories and of the presets in them is the order in which FindTextureRecipe
// searches. Preset names have to be unique across all categories, not just within one, because the
// search goes by the preset name alone and stops at the first match.
std::vector<TextureCategory> MakeCategories() {
  std::vector<TextureCategory> categories;
  // The low colour paints the cracks, which are the pattern's valleys, and the high colour paints
  // the plates. White plates are there for the multiply blend in Dry Mud: white leaves the soil
  // colour beneath as it is, and only the cracks darken it.
  const TextureLayer mudCracks =
      Cracks(kAll, 80, 200, Linear(6.0f, -0.5f), Ramp(0x2A1A10, 0xE8E0D8, 0xFFFFFF));
  // Same pattern, bend and curve as the dry cracks, so both muds break into the same plates. Only
  // the two lower colours are darker.
  const TextureLayer wetCracks =
      Cracks(kAll, 80, 200, Linear(6.0f, -0.5f), Ramp(0x140C08, 0xD8D0C8, 0xFFFFFF));
  // Used alone, with no layer beneath, so its ramp carries the full colours: yellow in the
  // valleys, red beside them and near-black crust on the plates. The frequency of 30 against 80
  // for mud makes the plates much larger.
  const TextureLayer lavaCracks =
      Cracks(kAll, 30, 300, Linear(10.0f, 0.0f), SmoothRamp(0xFFC830, 0xC02A08, 0x1A1614));
  // Bright in the valleys and blue-green between them, so the cracks read as a net of light. It
  // leaves out the bump output: the lines are light falling on the bed, and must not shade it as
  // if they were grooves.
  const TextureLayer lightCracks =
      Cracks(kTxtValue | kTxtColor, 70, 200, Linear(4.0f, 0.0f), SmoothRamp(0xF4FFF8, 0x5CB8B0, 0x2A7C82));
  // Most of these presets lay a coarse layer of colour under a finer one and join them with the
  // first blend mode. Under kMultiply the upper layer can only darken, so its ramp ends in white,
  // which changes nothing. Snow uses kAdd, where black is the colour that changes nothing: its
  // upper ramp starts at black and only the high peaks of the noise add a sparkle. Sand averages
  // its two layers, so both ramps hold full sand colours and either one alone would look like
  // sand.
  categories.push_back({"Ground Textures.ttnt",
                        {
                            {"Grass",
                             "Lawn green with darker and sunlit patches.",
                             {{.pattern = kFourOctaves,
                               .frequency = {70, 70, 70},
                               .colours = SmoothRamp(0x2A4418, 0x4C7A26, 0x9DB04C)},
                              // Blades: a grain fine enough that the ground near the eye shows no
                              // blocks of the noise's lattice.
                              {.outputs = kAll,
                               .pattern = kSmoothNoise,
                               .frequency = {1400, 1400, 1400},
                               .colours = Ramp(0x8C9A7C, 0xE0E8D0, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Sand",
                             "Pale dune sand in wind-blown ripples.",
                             {{.pattern = kSmoothNoise,
                               .octaves = 3,
                               .frequency = {60, 60, 60},
                               .colours = SmoothRamp(0xC4A272, 0xDCC193, 0xEEDDB2)},
                              {.outputs = kAll,
                               .pattern = kNoisyWave,
                               .dims = 1,
                               .frequency = {45, 20, 45},
                               .angle1 = 30,
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 2,
                               .phaseAmplitude = 50,
                               .phaseFrequency = {60, 60, 60},
                               .colours = SmoothRamp(0xB89A6C, 0xE2CA9C, 0xF0E0BC)}},
                             {kAverage, 2}},
                            {"Snow",
                             "Fresh snow with blue shadows in its hollows.",
                             {{.outputs = kAll,
                               .pattern = kSmoothNoise,
                               .octaves = 3,
                               .frequency = {50, 50, 50},
                               .colours = SmoothRamp(0xB8C8DE, 0xE6ECF5, 0xFFFFFF)},
                              {.pattern = kValueNoise,
                               .frequency = {300, 300, 300},
                               .curve = Linear(5.0f, -4.0f),
                               .colours = Ramp(0x000000, 0x202428, 0xFFFFFF)}},
                             {kAdd, 2}},
                            {"Moss",
                             "Cushions of green moss over dark soil.",
                             {{.pattern = kFourOctaves,
                               .frequency = {110, 110, 110},
                               .colours = Ramp(0x26301A, 0x4E6B22, 0x94AC4C)},
                              {.outputs = kAll,
                               .pattern = kSmoothNoise,
                               .octaves = 2,
                               .frequency = {40, 40, 40},
                               .curve = Smooth(2.5f, -0.7f),
                               .colours = Ramp(0x383C28, 0xB0B898, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Gravel",
                             "Grey and brown pebbles of many sizes.",
                             // Domes of a 2-D pattern laid in the ground plane, and a shifted copy: a
                             // bed of pebbles, not slabs. A 3-D pattern cut by the ground shows few
                             // domes, and each further copy costs as much again on every hit.
                             {{.outputs = kAll,
                               .pattern = kBubbles,
                               .dims = 1,
                               .octaveMode = 12,
                               .octaves = 1,
                               .frequency = {120, 120, 120},
                               .angle2 = 90,
                               .colours = Ramp(0x4E4A44, 0x8A847C, 0xC8C0B4)},
                              {.pattern = kSmoothNoise,
                               .frequency = {300, 300, 300},
                               .colours = Ramp(0x9A9A9A, 0xDCDCDC, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Dry Mud",
                             "Sun-baked earth broken into plates by cracks.",
                             {{.pattern = kSmoothNoise,
                               .octaves = 2,
                               .frequency = {60, 60, 60},
                               .colours = SmoothRamp(0x7A5634, 0x9C7650, 0xBC9A70)},
                              mudCracks},
                             {kMultiply, 2}},
                            {"Wet Mud",
                             "Dark, wet mud with soft cracks.",
                             {{.pattern = kSmoothNoise,
                               .octaves = 2,
                               .frequency = {60, 60, 60},
                               .colours = SmoothRamp(0x2E2216, 0x4A3624, 0x644C34)},
                              wetCracks},
                             {kMultiply, 2}},
                        }});
  // Unequal frequencies stretch a pattern: Slate changes about nine times as fast along y (260) as
  // along x and z (30), which draws it out into thin level layers. Granite's second ramp runs
  // backwards, from white to dark, so that under kMultiply low values leave the stone alone and
  // high values leave dark specks. Marble and Sandstone start from a plain sine with dims 0, whose
  // bands would be straight; the smooth phase pushes them about, by 300 for the veins of Marble
  // and by 120 for the gentler bands of Sandstone.
  categories.push_back({"Stone Textures.ttnt",
                        {
                            {"Rock",
                             "Weathered grey rock with dark fissures.",
                             {{.pattern = kFourOctaves,
                               .frequency = {80, 80, 80},
                               .colours = SmoothRamp(0x4A4845, 0x7E7A74, 0xB4AEA4)},
                              {.outputs = kAll,
                               .pattern = kRidges,
                               .frequency = {90, 90, 90},
                               // Its fissures run along the axes in long wavy lines, a grid seen
                               // from above: a broad phase turns them as far as their direction.
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 1,
                               .phaseAmplitude = 1300,
                               .phaseFrequency = {9, 9, 9},
                               .colours = Ramp(0x202020, 0xC8C8C8, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Granite",
                             "Speckled pink and grey granite.",
                             {{.pattern = kValueNoise,
                               .frequency = {260, 260, 260},
                               .curve = Steps(4, 1.0f, 0.0f),
                               .colours = Ramp(0x4A4040, 0xB0948C, 0xE8DCD6)},
                              {.pattern = kValueNoise,
                               .frequency = {420, 420, 420},
                               .curve = Linear(4.0f, -3.0f),
                               .colours = Ramp(0xFFFFFF, 0xC0C0C0, 0x303030)}},
                             {kMultiply, 2}},
                            {"Marble",
                             "White marble with grey veins.",
                             {{.outputs = kAll,
                               .pattern = kSine,
                               .dims = 0,
                               .frequency = {70, 70, 70},
                               .angle1 = 35,
                               .angle2 = 20,
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 2,
                               .phaseAmplitude = 300,
                               .phaseFrequency = {160, 160, 160},
                               .curve = Power(6.0f, 0.0f),
                               .colours = SmoothRamp(0xF4F2EE, 0xB8B6B4, 0x505458)}}},
                            {"Slate",
                             "Blue-grey slate in thin layers.",
                             {{.outputs = kAll,
                               .pattern = kSmoothNoise,
                               .octaves = 2,
                               .frequency = {30, 260, 30},
                               .colours = SmoothRamp(0x343A44, 0x56606C, 0x7C8690)},
                              {.pattern = kValueNoise,
                               .frequency = {200, 200, 200},
                               .colours = Ramp(0xA8A8A8, 0xE0E0E0, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Sandstone",
                             "Warm sandstone with wavy bands.",
                             {{.outputs = kAll,
                               .pattern = kSine,
                               .dims = 0,
                               .frequency = {120, 120, 120},
                               .angle1 = 90,
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 2,
                               .phaseAmplitude = 120,
                               .phaseFrequency = {60, 60, 60},
                               .colours = SmoothRamp(0xA05A30, 0xC88A52, 0xE6BC84)},
                              {.pattern = kValueNoise,
                               .frequency = {300, 300, 300},
                               .colours = Ramp(0xC0C0C0, 0xF0F0F0, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Limestone",
                             "Pale cream limestone with a faint mottle and grain.",
                             {{.pattern = kFourOctaves,
                               .frequency = {60, 60, 60},
                               .colours = SmoothRamp(0xC4B89E, 0xD8D0BC, 0xECE6D8)},
                              {.outputs = kAll,
                               .pattern = kFourOctaves,
                               .frequency = {300, 300, 300},
                               .colours = SmoothRamp(0xC8C2B4, 0xF0ECE4, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Lava", "Black crust over glowing orange cracks.", {lavaCracks}},
                        }});
  // Ripples and Waves are 2-D patterns (dims 1), which MakeTexture tilts by 45 degrees when their
  // angle2 is 0, so that they show both on level water and upright. Waves keeps a lower frequency
  // along y, 25 against 60, and averages in a smooth noise that also feeds the bump, which breaks
  // up the regular crests. Giving either of them an angle2 of its own turns the automatic tilt
  // off.
  categories.push_back({"Water Textures.ttnt",
                        {
                            {"Ripples",
                             "Small ripples crossing calm water.",
                             {{.outputs = kAll,
                               .pattern = kRipples,
                               .dims = 1,
                               .frequency = {60, 60, 60},
                               .phasePattern = kSmoothNoise,
                               .phaseAmplitude = 20,
                               .phaseFrequency = {45, 45, 45},
                               .colours = SmoothRamp(0x12385A, 0x2E6A8E, 0x9CCCE4)}}},
                            {"Waves",
                             "Choppy open water.",
                             {{.outputs = kAll,
                               .pattern = kNoisyWave,
                               .dims = 1,
                               .frequency = {60, 25, 60},
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 3,
                               .phaseAmplitude = 60,
                               .phaseFrequency = {45, 45, 45},
                               .colours = SmoothRamp(0x0A2A44, 0x1E5474, 0x7AB0C8)},
                              {.outputs = kAll,
                               .pattern = kSmoothNoise,
                               .frequency = {160, 160, 160},
                               .colours = SmoothRamp(0x103050, 0x2A6484, 0xB4DCEC)}},
                             {kAverage, 2}},
                            {"Caustics", "Light dancing on a shallow sandy bed.", {lightCracks}},
                        }});
  // The sky presets ask for these four by name. Renaming one breaks no build: the sky's cloud
  // layer would just keep the texture it had before. Cumulus and Cirrus start their ramps at sky
  // blue, so gaps between the clouds look like clear sky, while Overcast and Storm stay grey from
  // end to end. Cirrus gets its streaks from a y frequency of 300 against 40, and its phase
  // changes slowly along y (6 against 45).
  categories.push_back({"Cloud Textures.ttnt",
                        {
                            {"Cumulus",
                             "Heaped white clouds in a blue sky.",
                             {{.pattern = kSmoothNoise,
                               .octaves = 4,
                               .frequency = {120, 120, 120},
                               .curve = Linear(2.2f, -0.9f),
                               .colours = SmoothRamp(0x3C78C8, 0xB4CCE4, 0xFFFFFF)}}},
                            {"Cirrus",
                             "Thin high streaks of ice cloud.",
                             {{.pattern = kSmoothNoise,
                               .octaves = 3,
                               .frequency = {40, 300, 40},
                               .angle1 = 20,
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 2,
                               .phaseAmplitude = 40,
                               .phaseFrequency = {45, 6, 45},
                               .curve = Linear(1.8f, -0.7f),
                               .colours = SmoothRamp(0x4A86D0, 0x9CC0E8, 0xF8FBFF)}}},
                            {"Overcast",
                             "An even grey blanket of cloud.",
                             {{.pattern = kFourOctaves,
                               .frequency = {40, 40, 40},
                               .colours = SmoothRamp(0x70767E, 0x9AA0A8, 0xC4C8CE)}}},
                            {"Storm",
                             "Dark, churning storm clouds.",
                             {{.pattern = kWarped,
                               .frequency = {60, 60, 60},
                               .phasePattern = kSmoothNoise,
                               .phaseOctaves = 3,
                               .phaseAmplitude = 40,
                               .phaseFrequency = {45, 45, 45},
                               .colours = SmoothRamp(0x1C2024, 0x464E58, 0x8C949C)}}},
                        }});
  // Wood: a triangle wave across the grain, its point pushed about by smooth noise that changes
  // slowly along the grain, so that the lines wander.
  const auto grain = [](float frequency, float wander, float curve, CTxtColorMap colours) {
    // The phase frequency is divided by the grain's own, so a closer grain gets a lower one: 110
    // for Oak gives about 24.5 and 49.1, 160 for Bark about 16.9 and 33.8. The frequency must
    // therefore not be 0. The x value is half of the other two, so the push changes more slowly
    // along that axis than across it. MakeTexture later makes these quotients whole.
    return TextureLayer{.outputs = kAll,
                        .pattern = kTriangleWave,
                        .dims = 0,
                        .frequency = {frequency, frequency, frequency},
                        .angle1 = 15,
                        .angle2 = 30,
                        .phasePattern = kSmoothNoise,
                        .phaseOctaves = 1,
                        .phaseAmplitude = wander,
                        .phaseFrequency = {2700.0f / frequency, 5400.0f / frequency, 5400.0f / frequency},
                        .curve = Power(curve, 0.0f),
                        .colours = colours};
  };
  // Fine lines laid over the grain, changing fast along x (500) and slowly along y and z (30). The
  // angles 15 and 30 are the same as in the grain layer, so both turn together; change them in
  // both places or the fibres will run across the grain.
  const TextureLayer fibres{.pattern = kValueNoise,
                            .frequency = {500, 30, 30},
                            .angle1 = 15,
                            .angle2 = 30,
                            .colours = Ramp(0xB0B0B0, 0xE8E8E8, 0xFFFFFF)};
  // Four of the woods share the fibres and differ only in the grain's frequency, wander, curve and
  // colours. Bark replaces the fibres with a smooth noise of equal frequency on every axis, which
  // gives lumps in place of lines, and has the largest wander, 170. In all five the upper layer
  // ends in white under kMultiply, so it only darkens the grain.
  categories.push_back({"Wood Textures.ttnt",
                        {
                            {"Oak",
                             "Honey-brown oak grain.",
                             {grain(110, 90, 2.5f, SmoothRamp(0x5A3416, 0x9A6634, 0xC89A5E)), fibres},
                             {kMultiply, 2}},
                            {"Pine",
                             "Pale pine with wide, soft grain.",
                             {grain(80, 70, 3.0f, SmoothRamp(0xA87440, 0xD0A86C, 0xE8CC98)), fibres},
                             {kMultiply, 2}},
                            {"Walnut",
                             "Dark walnut with close, wavy grain.",
                             {grain(140, 140, 2.0f, SmoothRamp(0x2A180C, 0x4E3220, 0x7A5236)), fibres},
                             {kMultiply, 2}},
                            {"Driftwood",
                             "Silver-grey wood bleached by sun and sea.",
                             {grain(120, 110, 1.5f, SmoothRamp(0x6C645C, 0xA0968A, 0xC8C0B4)), fibres},
                             {kMultiply, 2}},
                            {"Bark",
                             "Rough, deeply furrowed tree bark.",
                             {grain(160, 170, 0.6f, SmoothRamp(0x1E140C, 0x4A3626, 0x7A644E)),
                              {.pattern = kSmoothNoise,
                               .frequency = {200, 200, 200},
                               .colours = Ramp(0x808080, 0xD0D0D0, 0xFFFFFF)}},
                             {kMultiply, 2}},
                        }});
  // Brushed Steel gets its scratches from frequencies alone: 900 along x and 12 along y and z
  // turns the grains of the noise into long parallel lines. Rust and Verdigris let the value
  // choose the material, with bare metal at the low end of the ramp and corrosion from the middle
  // upward, so their curves decide how much metal still shows. Rust's second layer multiplies in a
  // finer grain that only darkens.
  categories.push_back({"Metal Textures.ttnt",
                        {
                            {"Rust",
                             "Corroded iron, orange rust over dark metal.",
                             {{.outputs = kAll,
                               .pattern = kFourOctaves,
                               .frequency = {90, 90, 90},
                               .curve = Smooth(2.0f, -0.5f),
                               .colours = SmoothRamp(0x3A3634, 0x8A3E14, 0xD07A2C)},
                              {.pattern = kValueNoise,
                               .frequency = {380, 380, 380},
                               .colours = Ramp(0x806050, 0xE0D0C0, 0xFFFFFF)}},
                             {kMultiply, 2}},
                            {"Brushed Steel",
                             "Fine parallel scratches on bright steel.",
                             {{.outputs = kAll,
                               .pattern = kValueNoise,
                               .frequency = {900, 12, 12},
                               .colours = SmoothRamp(0x8A9098, 0xB4BAC2, 0xD8DEE4)}}},
                            {"Verdigris",
                             "Copper under a blue-green patina.",
                             {{.outputs = kAll,
                               .pattern = kFourOctaves,
                               .frequency = {70, 70, 70},
                               .curve = Smooth(2.2f, -0.6f),
                               .colours = SmoothRamp(0xB0683C, 0x5A9C84, 0x8CD0B8)}}},
                            {"Hammered Metal",
                             "Metal beaten into shallow dimples.",
                             {{.outputs = kAll,
                               .pattern = kSmoothNoise,
                               .frequency = {90, 90, 90},
                               .curve = Power(0.3f, 0.0f),
                               .colours = SmoothRamp(0x5C6268, 0xA4AAB0, 0xE4EAF0)}}},
                        }});
  return categories;
}

}  // namespace

const std::vector<TextureCategory>& ShippedTextureCategories() {
  // Built on the first call, and only once even if several threads arrive together. The sky
  // presets reach it through FindTextureRecipe, so it has to work whichever caller comes first.
  static const std::vector<TextureCategory> categories = MakeCategories();
  return categories;
}

// The match is exact, capitals and spaces included: "Dry Mud" is found, "dry mud" is not. The
// pointer leads into the shared list, so it stays good after the call and must not be freed.
const TextureRecipe* FindTextureRecipe(const std::string& name) {
  for (const TextureCategory& category : ShippedTextureCategories())
    for (const TextureRecipe& recipe : category.presets)
      if (name == recipe.name) return &recipe;
  // An unknown name is an ordinary result, not an error. MakeTexture takes a reference, so a
  // caller has to test the pointer before following it.
  return nullptr;
}

// Makes a new texture at each call, with its own id, and keeps no hold on it: the caller receives
// the only pointer returned here. The recipe is read but not changed, so the same one can be used
// again.
C3dTexture* MakeTexture(const TextureRecipe& recipe) {
  C3dTexture* texture = C3dTexture::Create();
  if (!texture) return nullptr;
  CTxtData& data = texture->TextureData();
  // Clears whatever Create put there. The rest of the function writes only what the recipe gives
  // and counts on unset fields, such as the phase of a layer without one, having their defaults.
  data = CTxtData{};
  // The engine data takes one to three components. An empty recipe still gets one, left at its
  // defaults, and the fourth and later layers of a longer one are dropped.
  const size_t count = std::clamp<size_t>(recipe.layers.size(), 1, 3);
  data.componentCount = int32_t(count);
  // Two modes join up to three layers. They are copied whatever the number of layers, so a preset
  // of two layers still carries a second mode.
  data.blendMode[0] = recipe.blend[0];
  data.blendMode[1] = recipe.blend[1];
  data.colorMap = recipe.colours;
  // The second test matters for an empty recipe: count is then 1 while there is no layer 0 to
  // read.
  for (size_t i = 0; i < count && i < recipe.layers.size(); ++i) {
    const TextureLayer& layer = recipe.layers[i];
    CTxtComponent& c = data.components[i];
    c.outputFlags = layer.outputs;
    c.noise.code = NoiseCode(layer.pattern, layer.dims, layer.octaveMode, layer.octaves);
    c.noise.angle1 = layer.angle1;
    c.noise.angle2 = layer.angle2;
    std::copy(layer.frequency, layer.frequency + 3, c.noise.frequency);
    // Only an angle2 of exactly 0 asks for the automatic tilt. Gravel sets 90 to lie in the ground
    // plane and so passes through unchanged, as do 1-D and 3-D patterns.
    if (layer.dims == 1 && layer.angle2 == 0) {
      // A 2-D pattern reads the noise's x and y, and world mapping has y up: left upright it lies
      // in the x-y plane and level ground sees one line of it, stripes along z. Tilted half way
      // toward z, its y frequency raised by the square root of 2 to keep its size, it shows whole
      // both on level ground (x, z) and upright (x, y), where its thumbnail draws it.
      c.noise.angle2 = 45;
      // For Waves, with 25 along y, this gives about 35.36, which the rounding further down then
      // makes whole. It reads the recipe's value, not the copy in c, so the factor is applied
      // once.
      c.noise.frequency[1] = float(layer.frequency[1] * std::numbers::sqrt2);
    }
    // Pattern 0 means no phase, and the fields keep their defaults. Otherwise the code is packed
    // with dims 2 and mode 0: smooth noise with two octaves gives 2 + 24 + 512 = 538.
    if (layer.phasePattern != 0) {
      // The phase moves the point along every axis, whatever the pattern reads.
      c.phase.code = NoiseCode(layer.phasePattern, 2, 0, layer.phaseOctaves);
      c.phase.amplitude = layer.phaseAmplitude;
      c.phase.angle1 = layer.phaseAngle1;
      std::copy(layer.phaseFrequency, layer.phaseFrequency + 3, c.phase.frequency);
    }
    c.filter = layer.curve;
    c.colorMap = layer.colours;
    // Gathers the outputs of the layers in use, since the texture's own flags must cover whatever
    // one of its layers feeds.
    data.outputFlags |= layer.outputs;
  }
  // A colour map on the recipe itself, over the blended layers, produces colour even when no layer
  // asks for it. Kind 0 means that there is none.
  if (recipe.colours.kind != 0) data.outputFlags |= kTxtColor;
  // Moves the point for the whole texture rather than for one layer. The recipe gives a single
  // frequency, which is used on all three axes.
  if (recipe.globalPhasePattern != 0) {
    data.globalPhase.code = NoiseCode(recipe.globalPhasePattern, 2, 0, recipe.globalPhaseOctaves);
    data.globalPhase.amplitude = recipe.globalPhaseAmplitude;
    for (float& f : data.globalPhase.frequency) f = recipe.globalPhaseFrequency;
  }
  // The stored form keeps the noises' and phases' angles, frequencies and amplitudes as whole
  // numbers: the texture made here is the one its preset reads back, preview and all.
  const auto whole = [](float& v) { v = float(StoredWholeNumber(v)); };
  // Has to come after the tilt and the copies above, because the raised y frequency and the wood's
  // quotients are fractions, and before Prepare, so that the texture is prepared from the same
  // numbers that would be stored. Components beyond the count go through it too; they hold only
  // defaults.
  for (CTxtComponent& c : data.components) {
    for (float* v : {&c.noise.angle1, &c.noise.angle2, &c.phase.amplitude, &c.phase.angle1, &c.phase.angle2})
      whole(*v);
    for (int k = 0; k < 3; ++k) whole(c.noise.frequency[k]), whole(c.phase.frequency[k]);
  }
  for (float* v : {&data.globalPhase.amplitude, &data.globalPhase.angle1, &data.globalPhase.angle2})
    whole(*v);
  for (float& f : data.globalPhase.frequency) whole(f);
  // World mapping is what the tilt above relies on: the pattern is laid out with y up, so level
  // ground and upright faces cut it in the planes described there.
  texture->SetMapping(C3dBaseTexture::kMapWorld, 0);
  texture->SetScale(C3dVector(recipe.scale, recipe.scale, recipe.scale));
  // Comes after the data, mapping and scale are complete. A change to any of them should be made
  // above this call, so that it is prepared along with the rest.
  texture->Prepare(false);
  // A fresh id for each texture, while the name is the recipe's: two textures made from one recipe
  // share the name, so tell them apart by id.
  texture->SetId(ElementIds::Allocate());
  texture->SetName(recipe.name);
  return texture;
}

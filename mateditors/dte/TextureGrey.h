#pragma once
// Greys for textures that fill a grey image (the terrain editor's elevations): a colour chosen
// for such a texture, and every colour of a preset loaded for one, keeps only its brightness.
#include <cstdint>

struct CTxtData;

// The framework's grey of a 0x00RRGGBB colour, in red, green and blue; the top byte stays.
uint32_t FrameworkGrey(uint32_t colour);
// (77 R + 151 G + 28 B) / 256 in red, green and blue; the top byte stays.
uint32_t WeightedGrey(uint32_t colour);
// The twelve colours of a random preset: the global ones, component 1's and component 2's first
// take the framework's grey, the other five the weighted one.
void GreyTextureColours(CTxtData& data);

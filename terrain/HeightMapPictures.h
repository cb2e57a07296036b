#pragma once
// The terrain editor's pictures of a height map that are not the height field's own: its 8-bit
// grid of grey levels drawn into a 32-bit picture.
#include <cstdint>

class CImage;
class CSpoolGrid;

// Draws the grid's active area (the whole grid when the area is empty) as grey pixels into a
// 256 x 256 picture and resamples that to the picture's size. 1 drawn; 0 when the grid cannot be
// held or walked; 13 when the temporary picture cannot be made, 9 when it cannot be resampled;
// 16 for a picture without pixels.
int32_t CopyGridToImage(CSpoolGrid& grid, CImage& picture);

#pragma once
// Pictures kept in the program's resource files: a numbered picture is the picture set named by
// its number ("1100"). The sky & fog palette's moon picture comes from "moonimage.dat" in the
// data folder.
#include <cstdint>
#include <memory>
#include <string>

class CImage;
class CResourceEnv;

inline constexpr const char* kMoonImageFile = "moonimage.dat";
inline constexpr int32_t kMoonPictureNumber = 1100;
// Chosen while Ctrl and the space bar are held as the palettes are built.
inline constexpr int32_t kAlternateMoonPictureNumber = 1101;

// The first picture of the numbered set, as a picture of its own that outlives the file. 0; 15
// without an open file; 16 for a damaged file, 14 for another reading failure; 13 when the set
// is missing or empty; 9 when memory runs out. On failure the picture is left empty.
int32_t LoadImageResource(std::unique_ptr<CImage>& picture, CResourceEnv* environment, int32_t number);

// 1101 while Ctrl and the space bar are held, else 1100.
int32_t MoonPictureNumber();
// Reads the moon picture from the data folder (absolute, or relative to the program's folder).
// 0, the path's or the file's error, or LoadImageResource's; on failure the picture is empty.
int32_t LoadMoonPicture(const std::string& dataFolder, std::unique_ptr<CImage>& picture);

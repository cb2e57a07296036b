#pragma once
// The name a picture read from a file takes.
#include <string>

// The file's name, ending included (tex8.tif and tex8.psd are two pictures), as a picture name:
// the path's UTF-8 turned into interface text and kept in Mac Roman, at most 31 characters, of
// which a long name gives up the end of its stem rather than its ending.
std::string PictureNameOfFile(const std::string& path);

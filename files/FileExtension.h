#pragma once
// File-name extensions: taken from the name after the last '/', so a dot in a folder name is no
// extension. Used by the picture readers' choice of format and by the commands that name a file
// after another ("my.scene.tn3" -> "my.scene.bmp").
#include <string>

// The extension with its dot (".tn3"), or "" when the name has none.
std::string FileExtension(const std::string& path);

// The path with its extension replaced by `extension` (given with its dot), or added when the
// name has none.
std::string ReplaceFileExtension(const std::string& path, const std::string& extension);

// What a document shows as its title for its file: the file's name without folder and extension,
// turned from the path's UTF-8 into the interface's character set ("Sk\xC3\xA4r.tn3" -> "Sk\xE4r").
std::string DocumentTitleOf(const std::string& path);

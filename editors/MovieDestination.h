#pragma once
// Where a movie is written: the file name made from the document's title, the format's
// extension, and the folder a movie goes to before the user chose one.
#include <string>

// The document title as a file name: a title may hold characters that would name another
// folder, so '/' becomes '_' and a name of dots only becomes "movie".
std::string MovieFileNameFrom(const std::string& title);
// The name with the extension (".avi" or "avi") added, unless it already ends with it.
std::string WithMovieExtension(const std::string& name, const std::string& extension);
// The saved document's folder when it can be written to; else the user's home folder (the
// program's own folder is read-only once installed); else the temporary folder.
std::string DefaultMovieFolder(const std::string& documentPath);
// The folder part of a path ("" for a bare name).
std::string MovieFolderOf(const std::string& path);

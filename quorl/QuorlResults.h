#pragma once
// Result codes shared by the framework and the system. Code names them by these constants;
// comments and test names may still quote the numbers, which stored files and callers rely on.
#include <cstdint>

// 0 is success; the rest are shared across the system.
enum : int32_t {
  kResultOK = 0,
  kResultNotHandled = 1,  // not handled, or a precondition not met
  kResultBadFormat = 2,   // stored data not in the expected format
  kResultNotFound = 6,    // nothing found
  kResultExists = 7,      // a resource entry with that type and id exists
  kResultOutOfMemory = 9,
  kResultPrintRefused = 9,          // the printing system refused a step (no printer, no file)
  kResultTableFull = 12,            // an element-table entry cannot be added
  kResultNotValid = 13,             // an element, canvas, window or buffer not valid after construction
  kResultAlreadyOwned = 15,         // the element already belongs to a table
  kResultNotStarted = 15,           // a printed band or page sent while no document or page is started
  kResultOutOfRange = 16,           // index out of range, or a stored table header that does not fit
  kResultNoPicture = 20,            // no picture to show or to choose from
  kResultSizeMismatch = 22,         // two track tables of different size
  kResultCycle = 23,                // a link that would make a cycle
  kResultCancelled = 24,            // cancelled or interrupted by the user
  kResultNoMorePresets = 25,        // a flat preset file read to its last preset
  kResultHandled = 26,              // stop passing the message on
  kResultNotResourceFile = 100,     // not a document (nor a preset or data file) of this program
  kResultNewerVersion = 101,        // stored by a newer version of the program
  kResultNotAPicture = 102,         // not a picture of a kind the program reads
  kResultNoPluginForKind = 103,     // no plug-in reads or writes files of that kind
  kResultTooLarge = 104,            // more than one document or picture may take (the read budget)
  kResultNotPreferences = 105,      // a preferences record holding values the program never writes
  kResultPluginFailed = 106,        // a plug-in's process ended with a fault while it wrote
  kResultPrintCommandFailed = 107,  // the printing system's lp could not be started or ended with a failure
  kResultSceneNotPresets = 108,     // a scene document where a preset file was wanted
  kResultNotMaterialPresets = 109,  // no material preset file (one of ours of another kind, or none of ours)
  kResultNotObjectPresets = 110,    // no object preset file, likewise
  kResultNotTexturePresets = 111,   // no texture preset file, likewise
  kResultNotSkyPresets = 116,       // no sky preset file, likewise
  kResultPluginFaulted = 112,       // a plug-in that faulted when it was tried or run, left out
  kResultPluginTooSlow = 113,       // a plug-in that did not finish when it was tried, left out
  kResultNotAPlugin = 114,          // a library that is no plug-in of this version for this machine
  kResultWriterFailed = 115,        // a writer answered a failure its target's folder does not explain
  // Pictures whose kind is sound but not one the readers take, each named for the user:
  kResultTiffPackBits = 120,        // a TIFF compressed with PackBits
  kResultTiffJpeg = 121,            // a TIFF compressed with JPEG
  kResultTiffCompression = 122,     // a TIFF of another compression than none, LZW or Deflate
  kResultFloatSamples = 123,        // samples that are floating-point numbers
  kResultSampleDepth = 124,         // samples of other than 8 or 16 bits
  kResultGreyAlpha = 125,           // grey with an alpha sample (as TIFF)
  kResultCmyk = 126,                // CMYK colour
  kResultColourModel = 127,         // another colour model than grey, RGB or palette
  kResultNoClipboardPicture = 128,  // a paste with no picture on the clipboard
  kResultPng = 129,                 // a PNG picture (no reader takes these four; named by their first bytes)
  kResultJpeg = 130,                // a JPEG picture
  kResultGif = 131,                 // a GIF picture
  kResultWebp = 132,                // a WebP picture
  // Documents that lack a piece no scene can be opened without, each piece named for the user:
  kResultNoScene = 133,     // a scene document without the list of its objects
  kResultNoOlderSky = 134,  // a document of the previous version without its sky
  kResultDiskFull = -34,    // no room left on the disk, or the user's quota is used up
  kResultIOError = -36,     // the operating system refused a read or write
  kResultBadName = -37,     // a path that may not be used (empty, or climbing out with "..")
  kResultEndOfFile = -39,   // a read past the end of a file: stored data cut short
  kResultFileNotFound = -43,
  kResultFileExists = -48,  // creating a file that exists
  kResultFileBusy = -54,
  kResultWriteDenied = -61,     // writing to a file or resource file opened for reading
  kResultNotAFile = -1302,      // a folder, device, pipe or socket where a plain file was wanted
  kResultNoPermission = -5000,  // the file or its folder may not be read or written by this user
};

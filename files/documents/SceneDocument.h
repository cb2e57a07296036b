#pragma once
// Scene documents on disk (".tn3": a resource file of creator 'Tnv3' and type 'TFil'): the
// scene of a document model and its settings entry.
//
// Saving builds a new container in memory and writes it through a temporary file beside the
// target that then takes the target's place, so a save that fails at any step leaves the
// previous document as it was. Opening reads into a table of its own and hands the elements to
// the document only when the whole scene was read, so a failed open leaves the document as it
// was.
#include <cstdint>
#include <string>

#include "quorl/QuorlTypes.h"

class CDocSettings;
class CDocumentModel;
class CResourceEnv;

class SceneDocument {
 public:
  static constexpr FourCC kCreator = MakeFourCC("Tnv3");
  static constexpr FourCC kFileType = MakeFourCC("TFil");

  // Writes the document's scene and settings (its clock taken into them) into the file at the
  // path. On success the document is no longer marked changed. Progress is reported with the
  // message (the interface's "progress save" text).
  static int32_t Save(CDocumentModel& document, CDocSettings& settings, const std::string& path,
                      const char* progressMessage = nullptr);
  // The same into a container in memory (what Save writes to disk).
  static int32_t WriteTo(CDocumentModel& document, CDocSettings& settings, CResourceEnv& file,
                         const char* progressMessage = nullptr);

  // Reads the document at the path in the mode (0 open, 1 merge, 2 sky and sun only) and adds
  // its elements to the document. Opening also reads the settings into `settings` and the
  // document's clock; a settings entry that is missing or cannot be read keeps the current ones.
  // 100 for a file that is not a scene document. Progress as for saving ("progress load").
  static int32_t Open(CDocumentModel& document, CDocSettings& settings, const std::string& path, int32_t mode,
                      const char* progressMessage = nullptr);
  static int32_t ReadFrom(CDocumentModel& document, CDocSettings& settings, CResourceEnv& file, int32_t mode,
                          const char* progressMessage = nullptr);
};

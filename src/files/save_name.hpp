// The name typed in a save dialog and the type chosen beside it: an extension that names a
// supported format wins (the type follows it); any other name gets the chosen type's
// extension added. Also the words the window uses to say what was written.
#pragma once
#include <string>

namespace lumivane::files {

struct TypedSave {
  std::string Path;
  int Entry = 1;
};

// `stack`: the stack dialog's entries, else the processed image's.
TypedSave ResolveTypedSave(const std::string& typed, int entry, bool stack);

// "16-bit PNG", "8-bit BMP", ... for a dialog entry.
std::string EntryFormatName(int entry, bool stack);

}  // namespace lumivane::files

/*
 * Checks how a typed save name and the format entry chosen before saving resolve to the path that
 * is written and the entry that is used. ResolveTypedSave takes the typed text, the entry index
 * and whether the stack's format list applies, and returns a TypedSave whose Path and Entry each
 * table row checks. A second test checks the descriptive text EntryFormatName gives for a few
 * entries.
 */
#include <gtest/gtest.h>

#include "files/image_saving.hpp"
#include "files/save_name.hpp"

namespace lumivane::files {

// One table row: the typed text, the entry selected beforehand, whether the stack's list is meant,
// and the path and entry expected back.
struct TypedCase {
  const char* Typed;
  int Entry;
  bool Stack;
  const char* Path;
  int SavedEntry;
};

// The typed extension wins when it names a format; otherwise the type's is added.
TEST(TypedSaveName, ExtensionWinsOrTheTypeIsAdded) {
  // ".PNG" shows that extensions match regardless of case, while ".moon", ".fitl" in the wavelet
  // list and the "2" of "v1.2" are not known formats, so the chosen entry's extension is appended
  // after them.
  const TypedCase cases[] = {
      {"/d/out.png", kWaveletBmp, false, "/d/out.png", kWaveletPng},
      {"/d/out.PNG", kWaveletBmp, false, "/d/out.PNG", kWaveletPng},
      {"/d/out", kWaveletPng, false, "/d/out.png", kWaveletPng},
      {"/d/out.moon", kWaveletTiff, false, "/d/out.moon.tif", kWaveletTiff},
      {"/d/out.jpeg", kWaveletBmp, false, "/d/out.jpeg", kWaveletJpeg},
      {"/d/out.tiff", kWaveletPng, false, "/d/out.tiff", kWaveletTiff},
      {"/d/out.fits", kWaveletBmp, false, "/d/out.fits", kWaveletFit16},
      {"/d/out.fitl", kWaveletBmp, false, "/d/out.fitl.bmp", kWaveletBmp},  // no such format here
      // The stack's FITS entries share ".fit": a matching name keeps the chosen one.
      {"/d/s.fit", kStackFit32, true, "/d/s.fit", kStackFit32},
      {"/d/s.fit", kStackFitFloat, true, "/d/s.fit", kStackFitFloat},
      {"/d/s.fit", kStackPng, true, "/d/s.fit", kStackFit16},
      {"/d/s.fitl", kStackBmp, true, "/d/s.fitl", kStackFitSpecial},
      {"/d/s.png", kStackBmp, true, "/d/s.png", kStackPng},
      {"/d/s", kStackFitSpecial, true, "/d/s.fitl", kStackFitSpecial},
      {"/d/v1.2", kStackJpeg, true, "/d/v1.2.jpg", kStackJpeg},
  };
  for (const TypedCase& c : cases) {
    const TypedSave t = ResolveTypedSave(c.Typed, c.Entry, c.Stack);
    EXPECT_EQ(t.Path, c.Path) << c.Typed;
    EXPECT_EQ(t.Entry, c.SavedEntry) << c.Typed;
  }
}

TEST(TypedSaveName, FormatNamesSayDepthAndKind) {
  EXPECT_EQ(EntryFormatName(kWaveletPng, false), "16-bit PNG");
  EXPECT_EQ(EntryFormatName(kStackBmp, true), "8-bit BMP");
  EXPECT_EQ(EntryFormatName(kStackFitFloat, true), "32-bit float FITS");
}

}  // namespace lumivane::files

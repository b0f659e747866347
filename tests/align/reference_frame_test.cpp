// A reference image loaded for alignment: used when it has the frames' size, shown at
// preview position 0, refused with the design's message otherwise.
#include "align/reference_frame.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "align/align_controls.hpp"
#include "codecs/bmp_writer.hpp"
#include "session/session.hpp"
#include "support/test_host.hpp"

namespace lumivane::align {

TEST(ReferenceFrame, AReferenceOfTheFramesSizeIsUsedAndAnotherSizeIsRefused) {
  // The process id in the directory name keeps concurrent runs from sharing files.
  const auto dir = std::filesystem::temp_directory_path() / ("lv_reference_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  Session s;
  RegisterAlignControls(s.Controls);
  test::TestHost host;
  s.SetHost(&host);
  // The frame size is set directly; it is the size a loaded reference must match.
  s.FrameW = 64, s.FrameH = 48;
  Bitmap24 right(64, 48), wrong(80, 48);
  right.Pixel(10, 10)[1] = 200;
  codecs::WriteBMP((dir / "right.bmp").string(), right);
  codecs::WriteBMP((dir / "wrong.bmp").string(), wrong);

  EXPECT_TRUE(LoadReferenceFrame(s, (dir / "right.bmp").string()));
  EXPECT_TRUE(s.UseReferenceActive);
  EXPECT_EQ(s.KeyStore.Get("Files", "LastReferenceType", ""), "BMP");
  EXPECT_FALSE(ShowReferenceAtPosition(s, 3));  // only position 0 shows it
  ASSERT_TRUE(ShowReferenceAtPosition(s, 0));
  // After showing, both the work bitmap and the filtered reference hold the loaded pixels.
  EXPECT_EQ(s.Work.Bitmap.Pixel(10, 10)[1], 200);
  EXPECT_EQ(s.Filtered_Reference_Image.Pixel(10, 10)[1], 200);
  UseReferenceFrame(s, false);
  // Switching use off makes position 0 refuse too; switching it back on restores the flag without
  // reloading.
  EXPECT_FALSE(ShowReferenceAtPosition(s, 0));
  UseReferenceFrame(s, true);
  EXPECT_TRUE(s.UseReferenceActive);

  EXPECT_FALSE(LoadReferenceFrame(s, (dir / "wrong.bmp").string()));
  // A refused load clears the active flag even though a matching reference was in use before.
  EXPECT_FALSE(s.UseReferenceActive);
  ASSERT_FALSE(host.Messages().empty());
  EXPECT_EQ(host.Messages().back().Text, "Referenceframe is not the same dimensions as the other frames");
  EXPECT_FALSE(LoadReferenceFrame(s, (dir / "missing.png").string()));  // said, not used
  std::filesystem::remove_all(dir);
}

}  // namespace lumivane::align

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "pipeline/working_folder.hpp"

namespace lumivane::pipeline {

namespace fs = std::filesystem;

TEST(WorkingFolder, FirstStartMakesItWithTheShippedPresetsThenLeavesItAlone) {
  const fs::path root = fs::temp_directory_path() / ("lv_workdir_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "shipped");
  std::ofstream(root / "shipped" / "wavelet-moon.ini") << "[WAVELET]\nLayer1Slider=60\n";
  std::ofstream(root / "shipped" / "Align-fast.ini") << "[ALIGN]\nMaxMove=5\n";
  const fs::path folder = root / "config" / "lumivane";
  EXPECT_EQ(MakeWorkingFolder(folder.string(), (root / "shipped").string()), 2);
  EXPECT_TRUE(fs::is_regular_file(folder / "wavelet-moon.ini"));
  // A preset the user removed stays removed; the folder exists now.
  fs::remove(folder / "Align-fast.ini");
  EXPECT_EQ(MakeWorkingFolder(folder.string(), (root / "shipped").string()), 0);
  EXPECT_FALSE(fs::exists(folder / "Align-fast.ini"));
  // Nothing shipped: the folder is still made.
  EXPECT_EQ(MakeWorkingFolder((root / "bare").string(), (root / "none").string()), 0);
  EXPECT_TRUE(fs::is_directory(root / "bare"));
  fs::remove_all(root);
}

}  // namespace lumivane::pipeline

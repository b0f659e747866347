#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "pipeline/working_folder.hpp"

namespace lumivane::pipeline {

namespace fs = std::filesystem;

TEST(WorkingFolder, HoldsEveryShippedPresetAndKeepsTheUsersOwnFiles) {
  const fs::path root = fs::temp_directory_path() / ("lv_workdir_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "shipped");
  std::ofstream(root / "shipped" / "wavelet-moon.ini") << "[WAVELET]\nLayer1Slider=60\n";
  std::ofstream(root / "shipped" / "Align-fast.ini") << "[ALIGN]\nMaxMove=5\n";
  const fs::path folder = root / "config" / "lumivane";
  EXPECT_EQ(MakeWorkingFolder(folder.string(), (root / "shipped").string()), 2);
  EXPECT_TRUE(fs::is_regular_file(folder / "wavelet-moon.ini"));
  // A shipped preset that went missing comes back; the user's version of one (in any
  // case) is kept.
  fs::remove(folder / "Align-fast.ini");
  fs::remove(folder / "wavelet-moon.ini");
  std::ofstream(folder / "WAVELET-Moon.ini") << "[WAVELET]\nLayer1Slider=10\n";
  EXPECT_EQ(MakeWorkingFolder(folder.string(), (root / "shipped").string()), 1);
  EXPECT_TRUE(fs::is_regular_file(folder / "Align-fast.ini"));
  EXPECT_FALSE(fs::exists(folder / "wavelet-moon.ini"));
  // Nothing shipped: the folder is still made.
  EXPECT_EQ(MakeWorkingFolder((root / "bare").string(), (root / "none").string()), 0);
  EXPECT_TRUE(fs::is_directory(root / "bare"));
  fs::remove_all(root);
}

}  // namespace lumivane::pipeline

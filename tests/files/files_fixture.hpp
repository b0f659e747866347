// A session with a stack set straight into its image data section, a test host and a folder
// of its own; helpers to read files back and to run the independent checkers when present.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "files/file_controls.hpp"
#include "finish/finish_controls.hpp"
#include "input/input_controls.hpp"
#include "session/session.hpp"
#include "stack/stack_controls.hpp"
#include "support/test_host.hpp"
#include "support/test_stack.hpp"
#include "wavelet/wavelet_controls.hpp"
#include "wavelet/wavelet_stage.hpp"

namespace lumivane::files {

inline std::string Bytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Runs a checker program when it is installed; returns its exit code, or -1 when absent.
inline int Checker(const std::string& program, const std::string& arguments) {
  if (std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) != 0) return -1;
  const int status = std::system((program + " " + arguments + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}

class SaveRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("lv_files_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    input::RegisterInputControls(s.Controls);
    wavelet::RegisterWaveletControls(s.Controls);
    finish::RegisterFinishControls(s.Controls);
    stack::RegisterStackControls(s.Controls);
    files::RegisterFileControls(s.Controls);
    s.SetHost(&host);
    wavelet::InstallWavelets(s);
    for (const char* n : wavelet::kLayerSliderNames) s.Controls.SetSliderPosition(n, 10);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A w x h stack: channel c at (x, y) is value(c, x, y); 8-bit range; the processed
  // picture made by the wavelet stage.
  void SetStack(int w, int h, bool colour, const std::function<float(int, int, int)>& value) {
    test::SetStackPlanes(s, w, h, colour, value);
    s.Wavelet.Area.Width = std::min(s.Wavelet.AreaSize, w);
    s.Wavelet.Area.Height = std::min(s.Wavelet.AreaSize, h);
    s.Wavelet.Area.OriginX = s.Wavelet.Area.OriginY = 0;
    s.Wavelet.LayersDirty = true;
    wavelet::Calc_Waveletlayers(s);
  }

  std::string Path(const std::string& name) const { return (dir / name).string(); }

  std::filesystem::path dir;
  Session s;
  test::TestHost host;
};

}  // namespace lumivane::files

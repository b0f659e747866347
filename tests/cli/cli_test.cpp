// Runs lumivane-cli as a user would and checks its output and exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <csignal>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "codecs/fits_reader.hpp"
#include "avi_writer.hpp"
#include "recording.hpp"
#include "support/colour_planet.hpp"
#include "support/ser_frames.hpp"

namespace {

// The code stays -1 when popen fails or the program did not exit normally; out holds standard
// output and err standard error.
struct Result {
  int code = -1;
  std::string out, err;
};

// `wrapper` goes before the program (e.g. "timeout -s KILL 20 ").
Result RunCli(const std::string& args, const std::string& wrapper = "") {
  // popen reads only standard output, so the shell sends standard error to a file named by this
  // process's id, read back and removed after each call.
  const std::string errFile = (std::filesystem::temp_directory_path() / ("lv_cli_err_" + std::to_string(::getpid()))).string();
  // The arguments go through the shell unquoted, so they are split into words at spaces as a shell
  // would split them.
  const std::string cmd = wrapper + std::string(LUMIVANE_CLI) + " " + args + " 2>" + errFile;
  Result r;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  // Standard output has been read to its end before pclose, so a program that writes a lot does
  // not stall on a full pipe.
  int status = ::pclose(p);
  // A program ended by a signal gives -1; under a wrapper such as timeout the code is the
  // wrapper's own exit status.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Standard error is read only after pclose, when the program has finished writing the file.
  std::ifstream e(errFile);
  std::stringstream ss;
  ss << e.rdbuf();
  r.err = ss.str();
  std::filesystem::remove(errFile);
  return r;
}

// A scratch folder of this test run, made empty.
std::filesystem::path ScratchFolder(const std::string& name) {
  // Anything left from an earlier run with the same process id and name is removed first, so the
  // folder starts empty.
  const auto dir = std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// The bundled lunar photograph, grey.
cv::Mat MoonPhoto() {
  // Returns an empty matrix when the file cannot be read, which each caller asserts against.
  return cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
}

}  // namespace

// Exit codes throughout these tests: 0 for success, 1 when a run fails, 2 for a wrong command
// line, and 3 when a run finished but skipped frames; no arguments at all is a wrong command line.
TEST(Cli, HelpAndVersion) {
  Result help = RunCli("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("--appdir DIR"), std::string::npos);
  EXPECT_NE(help.out.find("settings"), std::string::npos);
  Result v = RunCli("--json version");
  EXPECT_EQ(v.code, 0);
  // rfind from position 0 is a prefix test: the JSON must begin with the version key.
  EXPECT_EQ(v.out.rfind("{\"version\": \"", 0), 0u) << v.out;
  EXPECT_EQ(RunCli("").code, 2);
}

// "resamplespin" is given in lower case and listed as "Resamplespin", so control names match
// regardless of case; each listing entry gives name, kind and value in that order.
TEST(Cli, SetAppliesControlsAndSettingsListsThem) {
  Result r = RunCli("--set Colourstack=1 --cores 3 --set resamplespin=2.6 --json settings");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("{\"name\": \"Cores\", \"kind\": \"integer\", \"value\": \"3\""), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("{\"name\": \"Colourstack\", \"kind\": \"check\", \"value\": \"1\""), std::string::npos);
  EXPECT_NE(r.out.find("{\"name\": \"Resamplespin\", \"kind\": \"number\", \"value\": \"2.6\""), std::string::npos);
  // An out-of-range core count is brought to the top of its range, 12 to 8, with a warning on
  // standard error and still exit 0.
  Result clamped = RunCli("--cores 12 --json settings");
  EXPECT_EQ(clamped.code, 0);
  EXPECT_NE(clamped.out.find("\"name\": \"Cores\", \"kind\": \"integer\", \"value\": \"8\""), std::string::npos);
  EXPECT_NE(clamped.err.find("outside its range"), std::string::npos);
}

// --dark and --flat load and tick the dark and the flat; a file that cannot be used stops
// the run with exit 1 before anything else happens.
TEST(Cli, DarkAndFlatFilesAreLoadedAndUsed) {
  // Flat 8 x 8 colour PNGs of 10 and 200 serve as dark and flat; the run only lists the settings,
  // which show both ticked.
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_dark_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string dark = (dir / "dark.png").string(), flat = (dir / "flat.png").string();
  ASSERT_TRUE(cv::imwrite(dark, cv::Mat(8, 8, CV_8UC3, cv::Scalar(10, 10, 10))));
  ASSERT_TRUE(cv::imwrite(flat, cv::Mat(8, 8, CV_8UC3, cv::Scalar(200, 200, 200))));
  const Result used = RunCli("--appdir " + dir.string() + " --dark " + dark + " --flat " + flat + " --json settings");
  ASSERT_EQ(used.code, 0) << used.err;
  EXPECT_NE(used.out.find("{\"name\": \"UseDarkframe\", \"kind\": \"check\", \"value\": \"1\""), std::string::npos);
  EXPECT_NE(used.out.find("{\"name\": \"UseFlatfield\", \"kind\": \"check\", \"value\": \"1\""), std::string::npos);
  // A dark that does not exist ends the run with exit 1 and "cannot be used" before anything else
  // happens.
  const Result missing = RunCli("--appdir " + dir.string() + " --dark " + (dir / "none.png").string() + " settings");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot be used"), std::string::npos) << missing.err;
  // A dark named with a .txt extension is a wrong command line, exit 2, unlike a picture file that
  // fails to load.
  EXPECT_EQ(RunCli("--dark notes.txt settings").code, 2);
  std::filesystem::remove_all(dir);
}

// stack --no-align makes a master: the mean of every frame, unshifted, here of frames of
// 10, 20 and 30 (with one hot pixel) saved as the special FITS and loaded back as a dark.
TEST(Cli, NoAlignStacksEveryFrameUnshiftedIntoAMaster) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_master_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string rec = (dir / "dark.ser").string(), out = (dir / "master-dark.fitl").string();
  std::vector<cv::Mat> frames;
  // Frames of 40 rows by 48 columns at 10, 20 and 30, each with the same hot pixel at column 7,
  // row 5, so the mean is 20 everywhere but 250 at that pixel.
  for (int v : {10, 20, 30}) {
    frames.emplace_back(40, 48, CV_8U, cv::Scalar(v));
    frames.back().at<std::uint8_t>(5, 7) = 250;
  }
  lumivane::test::WriteSerFrames(rec, frames);
  const std::string app = " --appdir " + dir.string() + " ";
  const Result made = RunCli(app + "stack --no-align " + rec + " -o " + out);
  EXPECT_EQ(made.code, 0) << made.err;
  // The message gives the size as width x height, 48x40.
  EXPECT_NE(made.out.find("stacked 3 of 3 frames unshifted into 48x40"), std::string::npos) << made.out;
  const Result used = RunCli(app + "--dark " + out + " --json settings");
  EXPECT_EQ(used.code, 0) << used.err;
  EXPECT_NE(used.out.find("{\"name\": \"UseDarkframe\", \"kind\": \"check\", \"value\": \"1\""), std::string::npos);
  // Samples takes the column first; the stored values are 8-bit means times 128, so 20 reads 2560,
  // and the hot pixel, 250 in every frame, keeps 250 x 128 = 32000.
  const lumivane::codecs::FitsFrame master = lumivane::codecs::ReadFITS(out);
  ASSERT_EQ(master.Width, 48);
  EXPECT_FLOAT_EQ(master.Samples(3, 3), 20 * 128);
  EXPECT_FLOAT_EQ(master.Samples(7, 5), 250 * 128);
  // Only the frames asked for, by ranges or by a frame list (which names stills only).
  const Result some = RunCli(app + "--yes --frames 0,2 stack --no-align " + rec + " -o " + out);
  EXPECT_EQ(some.code, 0) << some.err;
  EXPECT_NE(some.out.find("stacked 2 of 3 frames unshifted"), std::string::npos) << some.out;
  EXPECT_FLOAT_EQ(lumivane::codecs::ReadFITS(out).Samples(3, 3), 20 * 128);  // (10 + 30) / 2
  // A range past the last frame ends the run with exit 1 and names the recording's frame count.
  const Result beyond = RunCli(app + "--yes --frames 0-5 stack --no-align " + rec + " -o " + out);
  EXPECT_EQ(beyond.code, 1);
  EXPECT_NE(beyond.err.find("beyond the recording's 3 frames"), std::string::npos) << beyond.err;
  // A frame list names pictures of an image set, so applied to a SER recording it is refused with
  // exit 1.
  std::ofstream(dir / "pick.lfl") << "a.bmp\n";
  const Result listed = RunCli(app + "--yes --frames " + (dir / "pick.lfl").string() + " stack --no-align " + rec + " -o " + out);
  EXPECT_EQ(listed.code, 1);
  EXPECT_NE(listed.err.find("selects frames of an image set"), std::string::npos) << listed.err;
  // --no-align together with --points, and --no-align with align, are wrong command lines.
  EXPECT_EQ(RunCli(app + "stack --no-align --points p.lap " + rec + " -o " + out).code, 2);
  EXPECT_EQ(RunCli(app + "align --no-align " + rec).code, 2);
  std::filesystem::remove_all(dir);
}

// A colour master dark saved as the special FITS (one .fitl a channel) loads back as the
// same dark, channel by channel, and leaves the recording in colour: the recording it was
// made of, stacked with it, is black in every channel and still saved as three files.
TEST(Cli, AColourMasterDarkLoadsBackPerChannelAndKeepsTheStackInColour) {
  // Three 24 x 32 frames of B 30+i, G 20+i and R 10+i give means of 31, 21 and 11; with colour
  // detection on, the master named "master.fitl" is written as master_R, master_G and master_B.
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_colour_dark_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string frames;
  for (int i = 0; i < 3; ++i) {
    const std::string f = (dir / ("dark" + std::to_string(i) + ".png")).string();
    ASSERT_TRUE(cv::imwrite(f, cv::Mat(24, 32, CV_8UC3, cv::Scalar(30 + i, 20 + i, 10 + i))));  // B, G, R
    frames += " " + f;
  }
  const std::string app = " --appdir " + dir.string() + " --set AutoDetectColour=1 ", master = (dir / "master.fitl").string();
  const Result made = RunCli(app + "stack --no-align" + frames + " -o " + master);
  ASSERT_EQ(made.code, 0) << made.err;
  // R 11, G 21 and B 31 times 128 give 1408, 2688 and 3968.
  const float want[3] = {11 * 128, 21 * 128, 31 * 128};  // R, G, B: the means, in 128ths
  const char* channels[3] = {"_R", "_G", "_B"};
  for (int c = 0; c < 3; ++c) {
    const std::string f = (dir / (std::string("master") + channels[c] + ".fitl")).string();
    ASSERT_TRUE(std::filesystem::exists(f)) << f << "\n" << made.out;
    EXPECT_FLOAT_EQ(lumivane::codecs::ReadFITS(f).Samples(5, 5), want[c]) << f;
  }
  const std::string out = (dir / "calibrated.fitl").string();
  // The dark is named by its base name "master.fitl" and loaded from its three channel files; the
  // same frames stacked with it come out at 0 in every channel and are again saved as three files.
  const Result used = RunCli(app + "--dark " + master + " stack --no-align" + frames + " -o " + out);
  ASSERT_EQ(used.code, 0) << used.err;
  for (int c = 0; c < 3; ++c) {
    const std::string f = (dir / (std::string("calibrated") + channels[c] + ".fitl")).string();
    ASSERT_TRUE(std::filesystem::exists(f)) << f << "\n" << used.out;
    EXPECT_FLOAT_EQ(lumivane::codecs::ReadFITS(f).Samples(5, 5), 0.0f) << f;
  }
  std::filesystem::remove_all(dir);
}

// A strong vignetting flat (the corners get 5 % of the light) corrects the stack to the
// scene's own shading, on grey and Bayer recordings, 8 and 16 bits: the master flat made
// with stack --no-align, the light stacked with --flat. The centre-to-corner brightness of
// the stack matches the undistorted scene's, and nothing clips.
TEST(Cli, AStrongFlatCorrectsTheVignettingWithoutClipping) {
  namespace sim = lumivane::simulate;
  const auto dir = ScratchFolder("lv_cli_strong_flat");
  const cv::Mat moon = MoonPhoto();
  ASSERT_FALSE(moon.empty());
  // Centre over the mean of the four corner squares.
  auto shading = [](const cv::Mat& grey) {
    // The centre is a 40 x 40 square and each corner a 30 x 30 square inset by 10 pixels; on a 200
    // x 200 stack the corners start at (10, 10), (160, 10), (10, 160) and (160, 160), and the
    // ratio grows as the corners darken.
    const int w = grey.cols, h = grey.rows, c = 30;
    const double centre = cv::mean(grey(cv::Rect(w / 2 - 20, h / 2 - 20, 40, 40)))[0];
    double corners = 0;
    for (const cv::Point p : {cv::Point(10, 10), cv::Point(w - 10 - c, 10), cv::Point(10, h - 10 - c), cv::Point(w - 10 - c, h - 10 - c)})
      corners += cv::mean(grey(cv::Rect(p.x, p.y, c, c)))[0] / 4;
    return centre / corners;
  };
  struct Case {
    const char* name;
    int bits;
    sim::BayerPattern bayer;
    const char* set;
  };
  // Grey and RGGB recordings at 8 and 16 bits, two of them with an extra setting for sub-pixel
  // stacking or full-depth debayering.
  const Case cases[] = {
      {"grey 16-bit", 16, sim::BayerPattern::None, ""},
      {"grey 8-bit, sub-pixel", 8, sim::BayerPattern::None, "--set SubpixelStack=1 "},
      {"RGGB 8-bit", 8, sim::BayerPattern::RGGB, ""},
      {"RGGB 16-bit at full depth", 16, sim::BayerPattern::RGGB, "--set DebayerFullDepth=1 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Light and flat share size, depth, pattern and vignetting; the light gets 10 frames and the
    // flat 6, with different seeds, and the result's Reference is the undistorted scene.
    auto record = [&](const char* name, sim::Scene look, std::uint64_t seed) {
      sim::RecordingSpec spec;
      spec.Output = (dir / name).string();
      spec.Params.Frames = look == sim::Scene::Light ? 10 : 6;
      spec.Params.Seed = seed;
      spec.Params.Bits = c.bits;
      spec.Width = spec.Height = 200;
      spec.Bayer = c.bayer;
      spec.Camera.Vignetting = 0.95;
      spec.Look = look;
      return sim::WriteRecording(moon, spec);
    };
    const sim::RecordingResult light = record("light.ser", sim::Scene::Light, 3);
    // Only the flat's file is used; its returned result is not needed.
    record("flat.ser", sim::Scene::Flat, 4);
    // All cases share the master and stack file names, so --yes lets each case replace the files
    // of the one before.
    const std::string app = "--appdir " + dir.string() + " --yes " + c.set;
    const std::string master = (dir / "master-flat.fitl").string(), out = (dir / "stack.tif").string();
    const Result made = RunCli(app + "stack --no-align " + (dir / "flat.ser").string() + " -o " + master);
    ASSERT_EQ(made.code, 0) << made.err;
    const Result stacked = RunCli(app + "--flat " + master + " stack " + (dir / "light.ser").string() + " -o " + out);
    ASSERT_EQ(stacked.code, 0) << stacked.err;
    // The stack is read at its own depth and must be 16-bit for 8-bit recordings too; colour
    // stacks and references are made grey before the shading is measured.
    cv::Mat stack = cv::imread(out, cv::IMREAD_UNCHANGED), grey, truth;
    ASSERT_EQ(stack.depth(), CV_16U);
    if (stack.channels() == 3) cv::cvtColor(stack, grey, cv::COLOR_BGR2GRAY);
    else grey = stack;
    if (light.Reference.channels() == 3) cv::cvtColor(light.Reference, truth, cv::COLOR_BGR2GRAY);
    else truth = light.Reference;
    double lo, hi;
    cv::minMaxLoc(grey, &lo, &hi);
    // A maximum below 65000 leaves headroom under 65535, so no part of the flat-corrected stack
    // saturated.
    EXPECT_LT(hi, 65000) << "the stack clips";
    // The corrected centre-to-corner ratio must lie within 2 % of the scene's own.
    EXPECT_NEAR(shading(grey), shading(truth), 0.02 * shading(truth));
  }
  std::filesystem::remove_all(dir);
}

// A picture made elsewhere is sharpened as a stack: sharpen (and process) on one still,
// 16-bit PNG and TIFF and FITS in, 16-bit out with the depth kept; the layer slider
// sharpens it; a recording is refused with the command to use.
TEST(Cli, SharpenTakesOneStillAsTheStackAtItsOwnDepth) {
  const auto dir = ScratchFolder("lv_cli_sharpen");
  const cv::Mat moon = MoonPhoto();
  ASSERT_FALSE(moon.empty());
  // 16 bits with detail below the 8-bit step: the moon times 200 plus a ripple of 0..99.
  cv::Mat deep(160, 200, CV_16U);
  for (int y = 0; y < deep.rows; ++y)
    for (int x = 0; x < deep.cols; ++x)
      deep.at<std::uint16_t>(y, x) = static_cast<std::uint16_t>(moon.at<std::uint8_t>(150 + y, 150 + x) * 200 + (x * 7 + y * 3) % 100);
  const std::string png = (dir / "still.png").string(), tif = (dir / "still.tif").string();
  ASSERT_TRUE(cv::imwrite(png, deep));
  ASSERT_TRUE(cv::imwrite(tif, deep));
  const std::string app = "--appdir " + dir.string() + " --yes ";
  // Counts distinct 16-bit values: output cut to 8 bits has at most 256 levels, so more than 2000
  // shows the depth below 8 bits survived.
  auto distinct = [](const cv::Mat& m) {
    std::vector<std::uint16_t> v(m.begin<std::uint16_t>(), m.end<std::uint16_t>());
    std::sort(v.begin(), v.end());
    return std::unique(v.begin(), v.end()) - v.begin();
  };
  // High-frequency energy: the mean absolute Laplacian.
  auto detail = [](const cv::Mat& m) {
    cv::Mat f, lap;
    m.convertTo(f, CV_32F);
    cv::Laplacian(f, lap, CV_32F);
    return cv::mean(cv::abs(lap))[0];
  };
  for (const std::string& in : {png, tif}) {
    SCOPED_TRACE(in);
    // Both commands take the one still as their stack; each runs with the first layer slider at 0,
    // saved as PNG, and at 60, saved as TIFF.
    for (const char* command : {"sharpen", "process"}) {
      const std::string plain = (dir / "plain.png").string(), sharp = (dir / "sharp.tif").string();
      const Result kept = RunCli(app + "--set Layer1Slider=0 " + command + " " + in + " -o " + plain);
      ASSERT_EQ(kept.code, 0) << kept.err;
      const Result sharpened = RunCli(app + "--set Layer1Slider=60 " + command + " " + in + " -o " + sharp);
      ASSERT_EQ(sharpened.code, 0) << sharpened.err;
      cv::Mat a = cv::imread(plain, cv::IMREAD_UNCHANGED), b = cv::imread(sharp, cv::IMREAD_UNCHANGED);
      // The plain output must keep 16 bits and the input's 200 x 160 size; a colour output is made
      // grey before it is measured.
      ASSERT_EQ(a.depth(), CV_16U) << command;
      ASSERT_EQ(a.size(), deep.size()) << command;
      if (a.channels() == 3) cv::cvtColor(a, a, cv::COLOR_BGR2GRAY);
      if (b.channels() == 3) cv::cvtColor(b, b, cv::COLOR_BGR2GRAY);
      EXPECT_GT(distinct(a), 2000) << command << ": the depth below 8 bits is kept";
      // The sharpened output must have at least 20 % more mean absolute Laplacian than the plain
      // one.
      EXPECT_GT(detail(b), 1.2 * detail(a)) << command << ": the layer slider sharpens";
    }
  }
  // Two files make an image set, not one still, so sharpen refuses them as a wrong command line.
  const Result recording = RunCli(app + "sharpen " + png + " " + tif + " -o " + (dir / "x.png").string());
  EXPECT_EQ(recording.code, 2);
  std::filesystem::remove_all(dir);
}

// A FITS set of float samples normalised to 0..1 (as many programs write them) stacks with
// its grey levels, not as black and white: the 16-bit stack follows the scene.
TEST(Cli, NormalisedFloatFitsFramesStackWithTheirGreyLevels) {
  const auto dir = ScratchFolder("lv_cli_float_fits");
  const cv::Mat moon = MoonPhoto();
  ASSERT_FALSE(moon.empty());
  // A 64 x 48 crop of the moon is written three times as FITS with 32-bit float samples of value /
  // 255, so each sample lies between 0 and 1.
  const cv::Mat scene = moon(cv::Rect(200, 200, 64, 48));
  std::string frames;
  for (int i = 0; i < 3; ++i) {
    std::string file;
    // Each header card is 80 characters: the key padded to 8, "= ", the value right-aligned in 20
    // columns, then spaces; "BITPIX" gives "BITPIX  = ", 17 spaces and "-32".
    auto card = [&](const std::string& key, const std::string& value) {
      std::string c = key;
      c.resize(8, ' ');
      c += "= " + std::string(20 - value.size(), ' ') + value;
      c.resize(80, ' ');
      file += c;
    };
    card("SIMPLE", "T");
    card("BITPIX", "-32");
    card("NAXIS", "2");
    card("NAXIS1", std::to_string(scene.cols));
    card("NAXIS2", std::to_string(scene.rows));
    // The END card closes the header, which is padded with spaces to one 2880-byte block, the FITS
    // record size.
    file += std::string("END") + std::string(77, ' ');
    file.resize(2880, ' ');
    for (int y = scene.rows - 1; y >= 0; --y)  // the bottom row first
      for (int x = 0; x < scene.cols; ++x) {
        const float v = scene.at<std::uint8_t>(y, x) / 255.0f;
        // memcpy takes the float's bits, which go out most significant byte first, the big-endian
        // order FITS uses.
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        for (int k = 3; k >= 0; --k) file += static_cast<char>((u >> (8 * k)) & 0xFF);
      }
    // The 12288 data bytes after the 2880-byte header make 15168, padded with zeros to six
    // records, 17280 bytes.
    file.resize((file.size() + 2879) / 2880 * 2880, '\0');
    const std::string path = (dir / ("f" + std::to_string(i) + ".fits")).string();
    std::ofstream(path, std::ios::binary) << file;
    frames += " " + path;
  }
  const std::string out = (dir / "stack.tif").string();
  const Result r = RunCli("--appdir " + dir.string() + " stack --no-align" + frames + " -o " + out);
  ASSERT_EQ(r.code, 0) << r.err;
  const cv::Mat stack = cv::imread(out, cv::IMREAD_UNCHANGED);
  ASSERT_EQ(stack.depth(), CV_16U);
  cv::Mat grey, s8, levels;
  if (stack.channels() == 3) cv::cvtColor(stack, grey, cv::COLOR_BGR2GRAY);
  else grey = stack;
  // Dividing by 256 brings the 16-bit stack to 8 bits for the comparison with the 8-bit scene.
  grey.convertTo(s8, CV_8U, 1.0 / 256);
  double minV, maxV;
  cv::minMaxLoc(scene, &minV, &maxV);
  // The stack is the scene up to a linear scale: many levels, closely correlated.
  cv::Mat a, b;
  s8.convertTo(a, CV_32F);
  scene.convertTo(b, CV_32F);
  cv::Mat am, bm;
  cv::Scalar ma = cv::mean(a), mb = cv::mean(b);
  am = a - ma[0], bm = b - mb[0];
  // The Pearson correlation of the two mean-subtracted images; above 0.99 the stack is the scene
  // up to a linear scale.
  const double corr = am.dot(bm) / std::sqrt(am.dot(am) * bm.dot(bm));
  EXPECT_GT(corr, 0.99);
  std::vector<int> seen(256, 0);
  for (int y = 0; y < s8.rows; ++y)
    for (int x = 0; x < s8.cols; ++x) seen[s8.at<std::uint8_t>(y, x)] = 1;
  // The stack must use more distinct 8-bit levels than a quarter of the scene's range, e.g. more
  // than 50 for a range of 200, which a black-and-white result of two levels cannot reach.
  EXPECT_GT(std::count(seen.begin(), seen.end(), 1), (maxV - minV) / 4);
  std::filesystem::remove_all(dir);
}

// Without --appdir the settings are the user's, in the configuration folder.
TEST(Cli, SettingsComeFromTheConfigFolderUnlessAppdirNamesOne) {
  const auto home = std::filesystem::temp_directory_path() / ("lv_cli_config_" + std::to_string(::getpid()));
  std::filesystem::create_directories(home / "lumivane");
  std::ofstream(home / "lumivane" / "LIMIT-SETTING.INI") << "[LIMIT]\nLimitNoOfFrames=123\n";
  ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
  // The XDG_CONFIG_HOME set just before is inherited by each program popen starts, so this run
  // reads its settings from home/lumivane.
  const Result user = RunCli("--json settings");
  EXPECT_NE(user.out.find("\"name\": \"LimitNoOfFrames\", \"kind\": \"integer\", \"value\": \"123\""), std::string::npos)
      << user.out.substr(0, 400);
  // --appdir names home itself, not home/lumivane, so the limit file is not read and 123 does not
  // appear.
  const Result elsewhere = RunCli("--appdir " + home.string() + " --json settings");
  EXPECT_EQ(elsewhere.out.find("\"name\": \"LimitNoOfFrames\", \"kind\": \"integer\", \"value\": \"123\""), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(home / "lumivane" / "lumivane6.ini"));  // the command line writes none
  std::filesystem::remove_all(home);
}

// --preset NAME loads every group's preset of that name: the working folder's own first,
// else the one shipped with the program; --set values still come after it.
TEST(Cli, PresetsLoadByNameFromTheWorkingFolderElseTheShippedOnes) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_preset_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Returns a control's value text from the JSON listing, or "?" when the control is not listed;
  // the 10 skips the characters of "value": " up to the value.
  auto value = [](const Result& r, const std::string& name) {
    const std::string key = "\"name\": \"" + name + "\", \"kind\": ";
    const size_t at = r.out.find(key);
    if (at == std::string::npos) return std::string("?");
    const size_t v = r.out.find("\"value\": \"", at) + 10;
    return r.out.substr(v, r.out.find('"', v) - v);
  };
  const std::string base = "--appdir " + dir.string() + " ";
  // With the working folder empty, every value below comes from the shipped "quality" preset.
  const Result shipped = RunCli(base + "--preset quality --json settings");
  ASSERT_EQ(shipped.code, 0) << shipped.err;
  EXPECT_EQ(value(shipped, "SubpixelStack"), "1");
  EXPECT_EQ(value(shipped, "SubpixelInterpolation"), "1");
  EXPECT_EQ(value(shipped, "LimitMethod"), "1");
  EXPECT_EQ(value(shipped, "OptimizeQualitySpin"), "10");
  EXPECT_EQ(value(shipped, "Layer2slider"), "20");
  EXPECT_EQ(value(shipped, "BlockScan1"), "20");
  EXPECT_EQ(value(shipped, "MultiScaleSearcharea"), "20");
  EXPECT_TRUE(std::filesystem::is_empty(dir));  // read, not installed, by the command line

  // "Stack-Quality.ini" is taken for the name "quality" despite its case and overrides
  // SubpixelStack while OptimizeQualitySpin keeps the shipped value; "stack-mine.ini" is a preset
  // only the working folder has.
  std::ofstream(dir / "Stack-Quality.ini") << "[STACK]\nSubpixelStack=0\n";
  std::ofstream(dir / "stack-mine.ini") << "[STACK]\nIDWPts=2\n";
  const Result own = RunCli(base + "--preset quality --json settings");
  EXPECT_EQ(value(own, "SubpixelStack"), "0");
  EXPECT_EQ(value(own, "OptimizeQualitySpin"), "10");
  EXPECT_EQ(value(RunCli(base + "--preset mine --json settings"), "IDWPts"), "2");
  // A --set given after --preset wins over the preset's value.
  EXPECT_EQ(value(RunCli(base + "--preset mine --set IDWPts=1 --json settings"), "IDWPts"), "1");

  // A preset name found nowhere is a wrong command line.
  const Result missing = RunCli(base + "--preset nosuch settings");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no preset named \"nosuch\""), std::string::npos) << missing.err;
  std::filesystem::remove_all(dir);
}

// --gamma-curve loads a tone curve before the run; one that cannot be used stops it.
TEST(Cli, AGammaCurveThatCannotBeUsedStopsTheRunWithItsReason) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_lgs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // One curve file that loads and one whose third line holds "x"; the lines end in CR LF.
  std::ofstream(dir / "ok.lgs") << "2\r\n0\r\n255\r\n255\r\n0\r\n";
  std::ofstream(dir / "bad.lgs") << "2\r\n0\r\nx\r\n";
  EXPECT_EQ(RunCli("--appdir " + dir.string() + " --gamma-curve " + (dir / "ok.lgs").string() + " settings").code, 0);
  const Result bad = RunCli("--appdir " + dir.string() + " --gamma-curve " + (dir / "bad.lgs").string() + " settings");
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("line 3"), std::string::npos) << bad.err;
  std::filesystem::remove_all(dir);
}

TEST(Cli, WrongCommandLinesExitWithTwoAndAClearMessage) {
  // Each case pairs the arguments with a fragment standard error must contain; each exits 2.
  struct Case { const char* args; const char* says; };
  const Case cases[] = {
      {"--set NoSuchControl=1 settings", "Unknown control \"NoSuchControl\""},
      {"--set Cores=many settings", "Bad value \"many\" for control Cores"},
      {"--set Colourstack settings", "--set needs NAME=VALUE"},
      {"--frobnicate settings", "unknown option --frobnicate"},
      {"--appdir /no/such/folder settings", "no such folder"},
      {"--report", "--report needs a value"},
      {"transmogrify", "unknown command \"transmogrify\""},
  };
  for (const Case& c : cases) {
    Result r = RunCli(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << " said: " << r.err;
  }
}

TEST(Cli, ReportIsWrittenAsJson) {
  // The report is named by process id; its JSON must start with the command's name and then its
  // timings.
  const auto path = std::filesystem::temp_directory_path() / ("lv_report_" + std::to_string(::getpid()) + ".json");
  Result r = RunCli("--report " + path.string() + " version");
  ASSERT_EQ(r.code, 0) << r.err;
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str().rfind("{\"command\": \"version\", \"timings\": {", 0), 0u) << ss.str();
  std::filesystem::remove(path);
}

#include "codecs/png_codec.hpp"

TEST(Cli, InfoAndFrameOnA16BitPngSet) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_png_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Three 9 x 7 16-bit PNGs whose pixel (4, 5) holds 0x1234 + f in the first channel and 0x0100 in
  // the second.
  for (int f = 0; f < 3; ++f) {
    lumivane::Image16 px(9, 7);
    px.Pixel(4, 5)[0] = static_cast<std::uint16_t>(0x1234 + f);
    px.Pixel(4, 5)[1] = 0x0100;
    lumivane::codecs::WritePNG16((dir / ("p" + std::to_string(f) + ".png")).string(), px);
  }
  const std::string files = (dir / "p0.png").string() + " " + (dir / "p1.png").string() + " " + (dir / "p2.png").string();
  Result info = RunCli("--json --yes info " + files);
  ASSERT_EQ(info.code, 0) << info.err;
  EXPECT_EQ(info.out, "{\"source\": \"png\", \"frames\": 3, \"width\": 9, \"height\": 7, \"bits\": 16, \"colour\": true, "
                      "\"bayer\": null}\n");
  const std::string out = (dir / "f2.tif").string();
  // Frame 2 at (4, 5) reports the raw samples 0x1234 + 2 = 4662 and 0x0100 = 256 in the file's
  // channel order; -o writes the frame as TIFF.
  Result frame = RunCli("--json --yes frame " + files + " --index 2 --at 4,5 -o " + out);
  ASSERT_EQ(frame.code, 0) << frame.err;
  EXPECT_NE(frame.out.find("{\"x\": 4, \"y\": 5, \"raw\": [4662, 256, 0], \"view\": [0, 1, 18]}"), std::string::npos)
      << frame.out;
  EXPECT_TRUE(std::filesystem::exists(out));
  // Index 3 is past the last of three frames and x = 9 past the last column of a 9-pixel-wide
  // frame, so both fail with 1; a JPEG output for frame is a wrong command line.
  EXPECT_EQ(RunCli("--yes frame " + files + " --index 3").code, 1);  // no such frame
  EXPECT_EQ(RunCli("--yes frame " + files + " --index 0 --at 9,0").code, 1);  // outside the frame
  EXPECT_EQ(RunCli("--yes frame " + files + " --index 0 -o x.jpg").code, 2);
  std::filesystem::remove_all(dir);
}

TEST(Cli, RealRecordingsOpenWithTheirFrameCounts) {
  const char* data = std::getenv("LUMIVANE_TESTDATA");
  // Skipped unless LUMIVANE_TESTDATA names a folder holding the recordings below.
  if (!data || !*data) GTEST_SKIP() << "LUMIVANE_TESTDATA not set";
  const std::string d = std::string(data) + "/recordings/";
  struct Case { const char* file; const char* expected; };
  const Case cases[] = {
      {"moon_crop256_y800_ffmpeg.avi", "\"frames\": 101, \"width\": 256, \"height\": 256, \"bits\": 8"},
      {"moon_crop128_bgr24_topdown_ffmpeg.avi", "\"frames\": 16, \"width\": 128, \"height\": 128"},
      {"moon_crop128_bgr24_bottomup_ffmpeg.avi", "\"frames\": 16, \"width\": 128, \"height\": 128"},
  };
  for (const Case& c : cases) {
    Result r = RunCli("--json info " + d + c.file);
    EXPECT_EQ(r.code, 0) << c.file << ": " << r.err;
    EXPECT_NE(r.out.find(c.expected), std::string::npos) << c.file << ": " << r.out;
  }
  // Top-down and bottom-up storage give the same pixels.
  Result top = RunCli("--json frame " + d + cases[1].file + " --index 7 --at 3,4 --at 120,90");
  Result bottom = RunCli("--json frame " + d + cases[2].file + " --index 7 --at 3,4 --at 120,90");
  // Only the text from the "samples" key on is compared, so the parts that name each file may
  // differ.
  EXPECT_EQ(top.out.substr(top.out.find("\"samples\"")), bottom.out.substr(bottom.out.find("\"samples\"")));
}

// Frames with four cross junctions each (2 x 2 checkers of 16-pixel cells), frame f moved
// right by f pixels; returns the file names, space-separated.
std::string CrossFrames(const std::filesystem::path& dir, int frames) {
  // Junction k is centred at (cx[k] + f, cy[k]), e.g. frame 2's first at (52, 50); in its 32 x 32
  // square the top-left and bottom-right 16 x 16 quarters, where dx and dy share a sign, get
  // amp[k] on the 12000 background, at most 52000.
  const int cx[] = {50, 150, 50, 150}, cy[] = {50, 50, 120, 120}, amp[] = {40000, 34000, 28000, 22000};
  std::string files;
  for (int f = 0; f < frames; ++f) {
    lumivane::Image16 px(200, 170);
    for (int y = 0; y < 170; ++y)
      for (int x = 0; x < 200; ++x) {
        int v = 12000;
        for (int k = 0; k < 4; ++k) {
          const int dx = x - cx[k] - f, dy = y - cy[k];
          if (dx >= -16 && dx < 16 && dy >= -16 && dy < 16 && ((dx < 0) == (dy < 0))) v += amp[k];
        }
        // The same value goes into all three channels, so the colour PNG is grey.
        for (int c = 0; c < 3; ++c) px.Pixel(x, y)[c] = static_cast<std::uint16_t>(v);
      }
    const auto name = dir / ("c" + std::to_string(f) + ".png");
    lumivane::codecs::WritePNG16(name.string(), px);
    // Each name is added with a leading space, so the result can follow a command word directly.
    files += " " + name.string();
  }
  return files;
}

TEST(Cli, PointsArePlacedAndSaved) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_points_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Two frames; the points are placed on frame 1 and saved as a .lap file.
  const std::string files = CrossFrames(dir, 2);
  const std::string lap = (dir / "set.lap").string();
  Result r = RunCli("--yes --json points" + files + " --index 1 -o " + lap);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "{\"points\": 4, \"used\": 2, \"frame\": 1, \"file\": \"" + lap + "\"}\n");
  std::ifstream in(lap);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("Number=5"), std::string::npos) << ss.str();
  EXPECT_NE(ss.str().find("Number=1"), std::string::npos) << ss.str();
  // Asking for a frame the set does not have is a wrong command line for points, exit 2.
  EXPECT_EQ(RunCli("--yes points" + files + " --index 2 -o " + lap).code, 2);  // no such frame
  EXPECT_EQ(RunCli("--yes points" + files).code, 2);                          // no -o

  // Aligning with those points: one CSV row per frame and point. The file's reference is
  // frame 1, so frame 0 lies 1 px left of it and frame 2 1 px right.
  const std::string csv = (dir / "shifts.csv").string();
  const std::string report = (dir / "report.json").string();
  const std::string three = CrossFrames(dir, 3);
  // Three frames of the same pattern, so frame 1 of this set matches the points file's reference;
  // -o names the CSV and the report records the align stage.
  Result a = RunCli("--yes --set NoAlignpoints=4 --report " + report + " align" + three + " --points " + lap + " -o " + csv);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_NE(a.out.find("aligned 3 of 3 frames at 4 points"), std::string::npos) << a.out;
  std::ifstream rows(csv);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(rows, line)) lines.push_back(line);
  // One header row plus one row per frame and point, 1 + 3 x 4 = 13 lines in frame order, so
  // lines[1 + 4f] is frame f's first point and lines[9] frame 2's.
  ASSERT_EQ(lines.size(), 1u + 3 * 4);
  EXPECT_EQ(lines[0], "frame,point,x,y,raw_shift_x,raw_shift_y,quality,difference,replaced");
  // Returns the i-th comma-separated field, counted from 0, as a number: 4 is raw_shift_x, 5
  // raw_shift_y and 8 replaced.
  auto field = [](const std::string& row, int i) {
    std::stringstream ss(row);
    std::string cell;
    for (int k = 0; k <= i; ++k) std::getline(ss, cell, ',');
    return std::stod(cell);
  };
  EXPECT_EQ(lines[9].rfind("2,1,", 0), 0u) << lines[9];
  EXPECT_NEAR(field(lines[9], 4), 1.0, 0.02) << lines[9];
  EXPECT_NEAR(field(lines[9], 5), 0.0, 0.02) << lines[9];
  // Frame 0's first point is shifted by -1 px and was not replaced.
  EXPECT_NEAR(field(lines[1], 4), -1.0, 0.02) << lines[1];
  EXPECT_EQ(field(lines[1], 8), 0) << lines[1];
  std::ifstream reportFile(report);
  std::stringstream rs;
  rs << reportFile.rdbuf();
  EXPECT_NE(rs.str().find("\"align\": "), std::string::npos) << rs.str();
  EXPECT_NE(rs.str().find("\"frame_quality\": [{\"frame\": 0, \"rank\": "), std::string::npos) << rs.str();

  // Every frame judged: a limit of two frames for the whole frame stacks exactly ranks 0 and 1.
  Result judged = RunCli("--yes --json --set MultiAlign=0 --set LimitMethod=2 --set LimitNoOfFrames=2 frames" + three + " --points " + lap);
  ASSERT_EQ(judged.code, 0) << judged.err;
  // For ranks 0, 1 and 2, each frame's JSON object, from its rank key to the next '}', must say
  // "stacked": true exactly for ranks below 2.
  for (int rank = 0; rank < 3; ++rank) {
    const std::string key = "\"rank\": " + std::to_string(rank) + ", ";
    const size_t at = judged.out.find(key);
    ASSERT_NE(at, std::string::npos) << judged.out;
    const size_t end = judged.out.find('}', at);
    const bool stacked = judged.out.substr(at, end - at).find("\"stacked\": true") != std::string::npos;
    EXPECT_EQ(stacked, rank < 2) << judged.out;
  }
  // The summary counts the two stacked frames.
  EXPECT_NE(judged.out.find("\"stacked\": 2}"), std::string::npos) << judged.out;
  Result table = RunCli("--yes --set MultiAlign=0 --set LimitMethod=2 --set LimitNoOfFrames=2 frames" + three + " --points " + lap);
  EXPECT_NE(table.out.find("2 of 3 frames would be stacked"), std::string::npos) << table.out;
  // A points file that does not exist fails the run with exit 1.
  EXPECT_EQ(RunCli("--yes align" + three + " --points " + (dir / "none.lap").string()).code, 1);

  // Stacking the same frames: one 16-bit PNG of the frame size.
  const std::string stacked = (dir / "stack.png").string();
  // All three frames are stacked at the frame size of 200 x 170; a GIF output is a wrong command
  // line.
  Result st = RunCli("--yes --set LimitMethod=2 --set LimitNoOfFrames=3 stack" + three + " --points " + lap + " -o " + stacked);
  ASSERT_EQ(st.code, 0) << st.err;
  EXPECT_NE(st.out.find("into 200x170"), std::string::npos) << st.out;
  EXPECT_TRUE(std::filesystem::exists(stacked));
  EXPECT_EQ(RunCli("--yes stack" + three + " -o " + (dir / "stack.gif").string()).code, 2);

  // Processing them: at weight 1 the picture is the stack's; a heavier first layer changes
  // it; the report has the wavelet stage.
  auto bytes = [](const std::string& path) {
    // Reads the whole file as raw bytes for byte-for-byte comparison.
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string sets = "--yes --set LimitMethod=2 --set LimitNoOfFrames=3 ";
  ASSERT_EQ(RunCli(sets + "stack" + three + " --points " + lap + " -o " + (dir / "stack.bmp").string()).code, 0);
  // With the default weights process saves exactly the stack's bytes, so each difference below
  // comes from a changed setting.
  Result plain = RunCli(sets + "--report " + report + " process" + three + " --points " + lap + " -o " +
                        (dir / "plain.bmp").string());
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_NE(plain.out.find("processed 3 of 3 frames"), std::string::npos) << plain.out;
  EXPECT_EQ(bytes((dir / "plain.bmp").string()), bytes((dir / "stack.bmp").string()));
  std::ifstream processReport(report);
  std::stringstream ps;
  ps << processReport.rdbuf();
  EXPECT_NE(ps.str().find("\"wavelet\": "), std::string::npos) << ps.str();
  ASSERT_EQ(RunCli(sets + "--set Layer1Slider=50 process" + three + " --points " + lap + " -o " +
                   (dir / "sharp.bmp").string()).code, 0);
  // A heavier first layer changes the picture.
  EXPECT_NE(bytes((dir / "sharp.bmp").string()), bytes((dir / "stack.bmp").string()));
  // The alignment kept as a project and stacked again from it: the same picture.
  const std::string project = (dir / "kept").string();
  // The kept project is a .L5D file, checked here, and the .L5P file read next; stacking from it
  // must give the same bytes, and a project that does not exist fails the run.
  ASSERT_EQ(RunCli(sets + "stack" + three + " --points " + lap + " --save-project " + project + " -o " +
                   (dir / "aligned.bmp").string()).code, 0);
  EXPECT_TRUE(std::filesystem::exists(project + ".L5D"));
  const Result fromProject = RunCli(sets + "stack" + three + " --project " + project + ".L5P -o " + (dir / "again.bmp").string());
  ASSERT_EQ(fromProject.code, 0) << fromProject.err;
  EXPECT_EQ(bytes((dir / "again.bmp").string()), bytes((dir / "aligned.bmp").string()));
  EXPECT_NE(RunCli(sets + "stack" + three + " --project " + (dir / "none.L5P").string() + " -o " + (dir / "x.bmp").string()).code, 0);
  // The same weight from a scheme file gives the same picture; a file that is no scheme is refused.
  {
    // A scheme whose slider puts layer 1 at 50, as Layer1Slider=50 did above, so its picture must
    // equal the sharp one; the block closes the stream before the file is read.
    std::ofstream lwv(dir / "heavy.lwv");
    lwv << "[scheme]\nLinked=0\nitemindex=1\ninitial=1\nstep=0\n[method]\nitemindex=1\n[checkbox]\n";
    for (int i = 1; i <= 6; ++i) lwv << "layer" << i << "=1\n";
    lwv << "[slider]\nlayer1=50\n[Gauss]\n";
    for (int i = 1; i <= 6; ++i) lwv << "layer" << i << "=10\n";
    lwv << "[Blur]\n";
    for (int i = 1; i <= 6; ++i) lwv << "layer" << i << "=0\n";
  }
  ASSERT_EQ(RunCli(sets + "process" + three + " --points " + lap + " --wavelet " + (dir / "heavy.lwv").string() + " -o " +
                   (dir / "scheme.bmp").string()).code, 0);
  EXPECT_EQ(bytes((dir / "scheme.bmp").string()), bytes((dir / "sharp.bmp").string()));
  // The JSON report given as a scheme file is refused with a non-zero exit.
  EXPECT_NE(RunCli(sets + "process" + three + " --points " + lap + " --wavelet " + report + " -o " +
                   (dir / "noscheme.bmp").string()).code, 0);
  EXPECT_EQ(RunCli("--yes process" + three).code, 2);  // no -o

  // The finished picture cropped, turned and resized headless (frames of 200 x 170).
  auto sizeOf = [](const std::string& path) { return cv::imread(path, cv::IMREAD_UNCHANGED).size(); };
  // --crop takes x, y, width and height, so 10,20,50,40 gives 50 x 40; --resize takes a factor,
  // 0.5 giving 100 x 85, or a size as width x height.
  ASSERT_EQ(RunCli(sets + "process" + three + " --points " + lap + " --crop 10,20,50,40 -o " + (dir / "crop.png").string()).code, 0);
  EXPECT_EQ(sizeOf((dir / "crop.png").string()), cv::Size(50, 40));
  ASSERT_EQ(RunCli(sets + "process" + three + " --points " + lap + " --resize 0.5 -o " + (dir / "half.png").string()).code, 0);
  EXPECT_EQ(sizeOf((dir / "half.png").string()), cv::Size(100, 85));
  ASSERT_EQ(RunCli(sets + "process" + three + " --points " + lap + " --resize 64x48 -o " + (dir / "fixed.jpg").string()).code, 0);
  EXPECT_EQ(sizeOf((dir / "fixed.jpg").string()), cv::Size(64, 48));
  // Turned by 180 degrees and mirrored both ways: the picture comes back.
  ASSERT_EQ(RunCli(sets + "--set RxSpinEdit4=180 --set FlipXWave=1 --set FlipYWave=1 process" + three + " --points " + lap +
                   " -o " + (dir / "back.bmp").string()).code, 0);
  // Both pictures are read as 8-bit colour; outside a 2-pixel border they may differ by at most
  // one level in any sample.
  const cv::Mat back = cv::imread((dir / "back.bmp").string()), straight = cv::imread((dir / "plain.bmp").string());
  EXPECT_LE(cv::norm(back(cv::Rect(2, 2, 196, 166)), straight(cv::Rect(2, 2, 196, 166)), cv::NORM_INF), 1.0);
  // A black mask keeps the heavier layer out everywhere: the stack's picture again; a file
  // that is no picture is refused.
  cv::imwrite((dir / "black.png").string(), cv::Mat(170, 200, CV_8UC1, cv::Scalar(0)));
  // The black mask has the frame size, 170 rows by 200 columns.
  ASSERT_EQ(RunCli(sets + "--set Layer1Slider=50 process" + three + " --points " + lap + " --mask " + (dir / "black.png").string() +
                   " -o " + (dir / "masked.bmp").string()).code, 0);
  EXPECT_EQ(bytes((dir / "masked.bmp").string()), bytes((dir / "stack.bmp").string()));
  // A mask that is no picture fails the run and nothing is saved.
  std::ofstream(dir / "broken.png") << "not a picture";
  const Result broken = RunCli(sets + "process" + three + " --points " + lap + " --mask " + (dir / "broken.png").string() +
                               " -o " + (dir / "masked2.bmp").string());
  EXPECT_NE(broken.code, 0);
  EXPECT_FALSE(std::filesystem::exists(dir / "masked2.bmp"));
  // Wrong command lines: a crop wider than the 200-pixel frame, a crop of three numbers, "9" and
  // "0x5" as sizes, and a resize together with a crop.
  for (const std::string bad : {"--crop 0,0,300,10", "--crop 1,2,3", "--resize 9", "--resize 0x5", "--resize 0.5 --crop 0,0,5,5"})
    EXPECT_EQ(RunCli(sets + "process" + three + " --points " + lap + " " + bad + " -o " + (dir / "bad.png").string()).code, 2)
        << bad;

  // Every format of the savers; an existing file is replaced only with --yes.
  for (const char* out : {"p.jpg", "p.fit", "p.tif", "p.png"}) {
    const Result r = RunCli(sets + "process" + three + " --points " + lap + " -o " + (dir / out).string());
    EXPECT_EQ(r.code, 0) << out << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / out)) << out;
  }
  // The FIT file's bytes are kept to show that the run without --yes leaves it unchanged.
  const std::string keep = bytes((dir / "p.fit").string());
  // No --yes here, so the existing output ends the run with exit 1 and "File exists".
  const Result again = RunCli("--set LimitMethod=2 --set LimitNoOfFrames=3 process" + three + " --points " + lap + " -o " +
                              (dir / "p.fit").string());
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("File exists"), std::string::npos) << again.err;
  EXPECT_EQ(bytes((dir / "p.fit").string()), keep);
  std::filesystem::remove_all(dir);
}

namespace {

// A folder of 8-bit PNG frames: windows of the bundled picture moved by a few pixels.
std::vector<std::string> WriteFrameSet(const std::filesystem::path& dir, int frames) {
  // Each window's corner moves by (3i) % 7 and (5i) % 9 pixels; names below 10 get a leading zero,
  // f00 to f11, so they sort in frame order.
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  std::vector<std::string> files;
  for (int i = 0; i < frames; ++i) {
    const cv::Rect window(150 + (i * 3) % 7, 140 + (i * 5) % 9, 160, 160);
    files.push_back((dir / ("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png")).string());
    cv::imwrite(files.back(), moon(window));
  }
  return files;
}

std::string ReadText(const std::filesystem::path& p) {
  // Reads the whole file as text; a missing file gives an empty string.
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(Cli, ABrokenFrameIsSkippedNamedAndReportedWithExitCode3) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_broken_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Twelve frames; the sixth, f05.png, starts with the PNG signature's first bytes but breaks off.
  const auto files = WriteFrameSet(dir, 12);
  std::ofstream(files[5], std::ios::binary | std::ios::trunc) << "\x89PNG broken";
  std::string args = "--quiet --appdir " + dir.string() + " --report " + (dir / "r.json").string() +
                     " --set MatrixEdgesetting=30 stack -o " + (dir / "out.png").string();
  for (const auto& f : files) args += " " + f;
  const Result r = RunCli(args);
  // Skipped frames give exit 3 instead of 0, while the stack of the other eleven is saved.
  EXPECT_EQ(r.code, 3) << r.err;
  // Standard error counts frames from 1, so index 5 is "Frame 6", while the report keeps the
  // 0-based index together with the stage that skipped it.
  EXPECT_NE(r.err.find("Frame 6 (f05.png)"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 frame could not be read and was skipped"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "out.png")) << "the stack of the other frames is saved";
  const std::string report = ReadText(dir / "r.json");
  EXPECT_NE(report.find("\"skipped_frames\": [{\"stage\": \"align\", \"frame\": 5, \"file\": \"" + files[5] + "\""),
            std::string::npos)
      << report;
  std::filesystem::remove_all(dir);
}

// --auto-rgb-align works on a colour stack only; on a grey one the run stops with exit 1.
TEST(Cli, AutomaticRgbAlignmentNeedsAColourStack) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_rgb_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The PNG frames are grey, so the stack has no colour to align; the run stops with exit 1 before
  // anything is saved.
  const auto files = WriteFrameSet(dir, 6);
  std::string args = "--quiet --appdir " + dir.string() + " --set MatrixEdgesetting=30 process --auto-rgb-align -o " +
                     (dir / "out.png").string();
  for (const auto& f : files) args += " " + f;
  const Result r = RunCli(args);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--auto-rgb-align needs a colour stack"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));
  std::filesystem::remove_all(dir);
}

// A colour recording of a planet that fills the frame, its red brighter with an offset and its
// blue weaker and softer, red dispersed 1.7 pixels to the right and blue 1.2 to the left:
// --auto-rgb-align finds both within a quarter of a pixel (whole pixels in the spin edits,
// the fractions with RGBSubpixelShift). With red unrelated to green (a random pattern) red
// keeps shift 0 and the message says why.
TEST(Cli, AutomaticRgbAlignmentFindsAPlanetsDispersionOrKeepsZeroAndSaysSo) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_rgbplanet_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The test runs with the planet as rendered and with its red replaced by noise; both write
  // planet.ser, so the second replaces the first.
  for (const bool unrelatedRed : {false, true}) {
    const cv::Mat scene = lumivane::test::ColourPlanet{}.Render();
    std::vector<cv::Mat> bgr;
    cv::split(scene, bgr);
    // bgr[2] is red in OpenCV's B, G, R order; randu fills it with uniform values between 0.2 and
    // 0.8.
    if (unrelatedRed) cv::randu(bgr[2], 0.2, 0.8);
    cv::Mat input;
    cv::merge(bgr, input);
    // The scene is scaled to the 16-bit range and recorded through an RGGB mosaic.
    input.convertTo(input, CV_16UC3, 65535.0);
    lumivane::simulate::RecordingSpec spec;
    spec.Output = (dir / "planet.ser").string();
    spec.Params.Frames = 16;
    spec.Params.Seed = 9;
    spec.Bayer = lumivane::simulate::BayerPattern::RGGB;
    lumivane::simulate::WriteRecording(input, spec);
    const auto out = dir / (unrelatedRed ? "unrelated.png" : "planet.png");
    const Result r = RunCli("--appdir " + dir.string() + " --set RGBSubpixelShift=1 process --auto-rgb-align -o " +
                            out.string() + " " + spec.Output);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(out));
    const size_t at = r.err.find("RGB alignment to sub-pixels: red ");
    ASSERT_NE(at, std::string::npos) << r.err;
    double red[2] = {}, blue[2] = {};
    // Reads the four sub-pixel shifts, red x, y and blue x, y, from the message on standard error.
    ASSERT_EQ(std::sscanf(r.err.c_str() + at, "RGB alignment to sub-pixels: red %lf,%lf blue %lf,%lf", &red[0], &red[1], &blue[0],
                          &blue[1]),
              4)
        << r.err;
    // Prints the found shifts on standard output for the test log.
    std::printf("%s red: red found (%.2f, %.2f), blue (%.2f, %.2f)\n", unrelatedRed ? "unrelated" : "dispersed", red[0], red[1],
                blue[0], blue[1]);
    EXPECT_NEAR(blue[0], -1.2, 0.25) << r.err;
    EXPECT_NEAR(blue[1], 0, 0.25) << r.err;
    if (unrelatedRed) {
      // Without a clear match red keeps exactly 0, while blue is still found.
      EXPECT_EQ(red[0], 0) << r.err;
      EXPECT_EQ(red[1], 0) << r.err;
      EXPECT_NE(r.err.find("RGB alignment: red 0,0 blue -1,0"), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("MSG RGB Alignment | No clear match of red with green"), std::string::npos) << r.err;
    } else {
      EXPECT_NEAR(red[0], 1.7, 0.25) << r.err;
      EXPECT_NEAR(red[1], 0, 0.25) << r.err;
      // The whole-pixel shifts are the found ones rounded, 1.7 to 2 and -1.2 to -1, and the spin
      // edits hold them with the opposite sign: RDXSpin -2, BDXspin 1.
      EXPECT_NE(r.err.find("RGB alignment: red 2,0 blue -1,0 (RDXSpin -2, RdySpin 0, BDXspin 1, BDYSpin 0)"), std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("No clear match"), std::string::npos) << r.err;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(Cli, AnInterruptedRunStopsWithExitCode1AndSavesNothing) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_cancel_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Long enough that the interrupt lands while a stage runs.
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  std::vector<cv::Mat> frames;
  // 1500 windows of 192 x 192 moved by i % 5 and (3i) % 7 pixels.
  for (int i = 0; i < 1500; ++i) frames.push_back(moon(cv::Rect(150 + i % 5, 140 + (i * 3) % 7, 192, 192)).clone());
  const std::string rec = (dir / "long.ser").string();
  lumivane::test::WriteSerFrames(rec, frames);
  const std::string out = (dir / "out.png").string();
  const std::string err = (dir / "err.txt").string();
  // fork and execl start the program without a shell, so SIGINT reaches the program itself.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // In the child, standard error goes to a file that the parent reads after the wait.
    std::freopen(err.c_str(), "w", stderr);
    ::execl(LUMIVANE_CLI, LUMIVANE_CLI, "--quiet", "--appdir", dir.c_str(), "stack", rec.c_str(), "-o", out.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::usleep(1500 * 1000);
  ::kill(pid, SIGINT);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A normal exit, rather than an end by the signal, shows the program caught the interrupt.
  ASSERT_TRUE(WIFEXITED(status)) << "the interrupt is handled, not fatal";
  EXPECT_EQ(WEXITSTATUS(status), 1) << ReadText(err);
  EXPECT_NE(ReadText(err).find("cancelled"), std::string::npos) << ReadText(err);
  EXPECT_FALSE(std::filesystem::exists(out));
  std::filesystem::remove_all(dir);
}

TEST(Cli, ARecordingThatCannotBeOpenedIsNamedWithTheReadersReason) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_reject_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case { std::string file, bytes, reason; };
  // The first file is the SER identifier and 20 zero bytes, far shorter than the 178-byte header
  // WriteRgbSer writes; the second is text named as a PNG.
  const Case cases[] = {
      {"cut.ser", std::string("LUCAM-RECORDER") + std::string(20, '\0'), "SER"},
      {"text.png", "not a picture", "not a PNG file"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir / c.file).string();
    std::ofstream(path, std::ios::binary) << c.bytes;
    const Result r = RunCli("--quiet info " + path);
    EXPECT_EQ(r.code, 1) << c.file;
    // The message names the path and then the reader's own reason, not the generic sentence
    // checked below.
    EXPECT_NE(r.err.find("Cannot open " + path + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("The recording could not be opened"), std::string::npos) << r.err;
  }
  std::filesystem::remove_all(dir);
}

TEST(Cli, ExportWritesTheRegisteredAndTheIntegratedSequence) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_export_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Four frames of the 200 x 170 cross pattern.
  const std::string files = CrossFrames(dir, 4);
  const std::string sets = "--yes --set NoAlignpoints=4 ";
  const auto out = [&](const char* name) { return (dir / name).string(); };
  // The limit's share (three of the four frames by default) is written.
  Result r = RunCli(sets + "export" + files + " --order quality -o " + out("reg.ser"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("exported 3 of 4 frames registered"), std::string::npos) << r.out;
  // The written SER opens again with its four frames at a size of multiples of 4.
  Result info = RunCli("info " + out("reg.ser"));
  ASSERT_EQ(info.code, 0) << info.err;
  // Plain info text: the registered frames are written 200 x 168, their height of 170 cut to 168.
  EXPECT_NE(info.out.find("frames: 3\nwidth: 200\nheight: 168\n"), std::string::npos) << info.out;

  // --integrate 2 with --step 2 writes 2 stacks of two frames each from the four; FourCCCombo
  // selects the AVI's FFV1 codec.
  r = RunCli(sets + "--set FourCCCombo=FFV1 export" + files + " --integrate 2 --step 2 -o " + out("int.avi"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("exported 2 of 4 frames as stacks of 2"), std::string::npos) << r.out;
  // A printf-style pattern names one file per frame, numbered with three digits.
  r = RunCli(sets + "export" + files + " -o " + out("f_%03d.bmp"));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(out("f_002.bmp")));

  // Wrong command lines: an integration of 5 frames from a set of 4, a JPEG output, and "best" as
  // the order.
  EXPECT_EQ(RunCli(sets + "export" + files + " --integrate 5 --step 2 -o " + out("x.avi")).code, 2);
  EXPECT_EQ(RunCli(sets + "export" + files + " -o " + out("x.jpg")).code, 2);
  EXPECT_EQ(RunCli(sets + "export" + files + " --order best -o " + out("x.avi")).code, 2);
  // Without --yes an existing output is kept and the run says so.
  EXPECT_EQ(RunCli("--set NoAlignpoints=4 export" + files + " -o " + out("reg.ser")).code, 1);
  std::filesystem::remove_all(dir);
}

TEST(Cli, BatchRunsAMacroOverRecordingsAsProcessWouldAndReportsTheBrokenOne) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_batch_" + std::to_string(::getpid()));
  // The "again" subfolder later takes a copy of one recording.
  std::filesystem::create_directories(dir / "again");
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  ASSERT_FALSE(moon.empty());
  std::string recordings;
  for (int r = 0; r < 3; ++r) {
    std::vector<cv::Mat> frames;
    // Eight frames per recording, their windows moved by recording and frame as in the batch unit
    // tests.
    for (int i = 0; i < 8; ++i) frames.push_back(moon(cv::Rect(150 + (i * 3 + r) % 7, 140 + (i * 5) % 9, 160, 160)).clone());
    const auto path = dir / ("r" + std::to_string(r) + ".ser");
    lumivane::test::WriteSerFrames(path.string(), frames);
    recordings += " " + path.string();
  }
  // r1.ser is overwritten with text, so opening it fails.
  std::ofstream(dir / "r1.ser", std::ios::trunc) << "broken";
  const auto macro = dir / "night.txt";
  std::ofstream(macro) << "Estimate-a\nAlign-a\nLimit0-a\nStack0-a\nWavelet-a\nSaveWavelet-W_\n";
  const std::string sets = "--yes --set MatrixEdgesetting=30 --set Layer1Slider=60 ";
  const std::string report = (dir / "report.json").string();
  Result r = RunCli(sets + "--report " + report + " batch --macro " + macro.string() + recordings);
  EXPECT_EQ(r.code, 1) << r.err;  // one recording failed
  EXPECT_NE(r.out.find("batch: 2 of 3 recordings done, 1 failed"), std::string::npos) << r.out;
  // Standard error names the broken recording and the command it failed at.
  EXPECT_NE(r.err.find("r1.ser failed at \"open\""), std::string::npos) << r.err;
  std::ifstream in(report);
  const std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(json.find("\"failed_recordings\": 1"), std::string::npos) << json;
  // The report lists the output file of a recording that succeeded.
  EXPECT_NE(json.find("W_r2.png"), std::string::npos) << json;

  const auto bytes = [](const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  // The same bytes as process with the same settings, and as the run again.
  const auto processed = dir / "p0.png";
  ASSERT_EQ(RunCli(sets + "process " + (dir / "r0.ser").string() + " -o " + processed.string()).code, 0);
  // Batch and process with the same --set values produce the same bytes.
  EXPECT_EQ(bytes(dir / "W_r0.png"), bytes(processed));
  std::filesystem::copy_file(dir / "r2.ser", dir / "again" / "r2.ser");
  // A batch over the copy in "again" saves its output next to that copy, byte for byte like the
  // first run's.
  ASSERT_EQ(RunCli(sets + "batch --macro " + macro.string() + " " + (dir / "again" / "r2.ser").string()).code, 0);
  EXPECT_EQ(bytes(dir / "W_r2.png"), bytes(dir / "again" / "W_r2.png"));
  // Two side by side: the same results and the same report.
  std::filesystem::remove(dir / "W_r0.png");
  // W_r0.png was removed, so the run with two jobs must write it again; its bytes and the report's
  // failure entries must match the single run's.
  r = RunCli(sets + "--cores 2 --report " + report + " batch --jobs 2 --macro " + macro.string() + recordings);
  EXPECT_EQ(r.code, 1) << r.err;
  EXPECT_EQ(bytes(dir / "W_r0.png"), bytes(processed));
  std::ifstream again(report);
  const std::string jobs((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
  EXPECT_NE(jobs.find("\"failed_recordings\": 1"), std::string::npos) << jobs;
  EXPECT_NE(jobs.find("\"command\": \"open\""), std::string::npos) << jobs;
  EXPECT_EQ(RunCli("batch " + (dir / "r0.ser").string()).code, 2);  // no --macro
  std::filesystem::remove_all(dir);
}

TEST(Cli, TheDemoRendersProcessesAndComparesWithTheProgramAlone) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_demo_" + std::to_string(::getpid()));
  // demo writes its recording and pictures to the --out folder and prints a PSNR line for the
  // sharpened picture; an unknown option such as --to is a wrong command line.
  Result r = RunCli("--quiet --yes --cores 2 demo --out " + dir.string());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("sharpened (moon-sharp.png)     PSNR"), std::string::npos) << r.out;
  for (const char* f : {"moon.ser", "moon-stack.png", "moon-sharp.png"}) EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
  EXPECT_EQ(RunCli("demo --to x").code, 2);
  std::filesystem::remove_all(dir);
}

TEST(Cli, AnOlderProjectNamesItsRecordingAndItsPointsForStack) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_lsp_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The returned names are not needed, since the project file names the frames itself.
  CrossFrames(dir, 4);
  {
    std::ofstream f(dir / "old.lsp");
    // The Input section names the folder, the four frames and two points at (50, 50) and (150,
    // 120), centres of two of the cross junctions.
    f << "[Input]\nfiletype=PNG\nfiledir=" << dir.string() << "\nprogstatus=1\nsequencelength=4\nalignpoints=2\n"
      << "hotx1=50\nhoty1=50\nhotx2=150\nhoty2=120\n";
    for (int i = 0; i < 4; ++i) f << "im" << i << "=c" << i << ".png\n";
  }
  const std::string out = (dir / "old.png").string();
  Result r = RunCli("--yes stack " + (dir / "old.lsp").string() + " -o " + out);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("of 4 frames at 2 points"), std::string::npos) << r.out;
  // With a frame missing the project is not loaded: exit 1 and a message naming the file.
  std::filesystem::remove(dir / "c0.png");
  r = RunCli("--yes stack " + (dir / "old.lsp").string() + " -o " + out);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Bitmapfile c0.png missing, project not loaded"), std::string::npos) << r.err;
  std::filesystem::remove_all(dir);
}

namespace {

// A tinted moon (red brightest, blue darkest) recorded through `pattern` into `path`; with
// `fileSaysGrey` the file's colour id is overwritten with 0 (mono), as capture programs that
// write the raw mosaic without saying so do. With `avi` the same mosaics are also written as
// an 8-bit grey AVI. Returns the scene's mean B, G, R.
cv::Scalar WriteTintedMoon(const std::string& path, lumivane::simulate::BayerPattern pattern, bool fileSaysGrey,
                           const std::string& avi = "") {
  const cv::Mat moon = cv::imread(std::string(LUMIVANE_SOURCE_DIR) + "/data/skimage_moon.png", cv::IMREAD_GRAYSCALE);
  cv::Mat tinted;
  // Channels are merged as B, G, R, so red is the moon itself, green 0.7 and blue 0.4 of it.
  cv::merge(std::vector<cv::Mat>{moon * 0.4, moon * 0.7, moon}, tinted);
  lumivane::simulate::RecordingSpec spec;
  spec.Output = path;
  spec.Bayer = pattern;
  spec.Params.Frames = 12;
  spec.Params.Seed = 5;
  spec.Width = spec.Height = 160;
  std::unique_ptr<lumivane::simulate::Y800AviFile> aviFile;
  // The AVI writer exists only when a name is given; the callback hands it each mosaic
  // WriteRecording makes, and it is closed after the last.
  if (!avi.empty()) aviFile = std::make_unique<lumivane::simulate::Y800AviFile>(avi, spec.Width, spec.Height);
  const lumivane::simulate::RecordingResult rec =
      lumivane::simulate::WriteRecording(tinted, spec, [&](int, const cv::Mat& mosaic) {
        if (aviFile) aviFile->WriteFrame(mosaic);
      });
  if (aviFile) aviFile->Close();
  if (fileSaysGrey) {
    // Opened for reading and writing, so the file is changed in place instead of truncated.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(18);  // the colour id, a 32-bit little-endian number after the file id and LuID
    const char mono[4] = {0, 0, 0, 0};
    f.write(mono, 4);
  }
  const cv::Mat& r = rec.Reference;
  // The mean over the reference with a 24-pixel border left out, the same inner part
  // RelativeMeanColour measures.
  return cv::mean(r(cv::Rect(24, 24, r.cols - 48, r.rows - 48)));
}

// The mean B, G, R of a saved stack's inner part, each relative to the brightest.
cv::Scalar RelativeMeanColour(const std::string& png) {
  const cv::Mat stack = cv::imread(png, cv::IMREAD_UNCHANGED);
  // A missing or non-colour picture gives all zeros, far from any tint checked.
  if (stack.empty() || stack.channels() != 3) return {};
  const cv::Scalar m = cv::mean(stack(cv::Rect(24, 24, stack.cols - 48, stack.rows - 48)));
  // The largest channel mean becomes 1, e.g. means of 40, 70 and 100 give 0.4, 0.7 and 1.0; 1e-9
  // keeps a black picture from dividing by zero.
  const double top = std::max({m[0], m[1], m[2], 1e-9});
  return {m[0] / top, m[1] / top, m[2] / top};
}

}  // namespace

// A raw mosaic in a SER that calls itself mono: --debayer names its pattern, info says so,
// and the stack comes out in the scene's colours for each of the four patterns. Without it
// the stack is grey; with the wrong pattern red and blue change places.
TEST(Cli, DebayerNamesThePatternOfAMosaicWhoseFileSaysMono) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_debayer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string app = "--appdir " + dir.string() + " --set MatrixEdgesetting=30 ";
  using lumivane::simulate::BayerPattern;
  const struct {
    BayerPattern Pattern;
    const char* Name;
  } cases[] = {{BayerPattern::RGGB, "RGGB"}, {BayerPattern::GRBG, "GRBG"}, {BayerPattern::GBRG, "GBRG"},
               {BayerPattern::BGGR, "BGGR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string rec = (dir / (std::string(c.Name) + ".ser")).string();
    // Only the RGGB case also writes its mosaics as an AVI, which is used after the loop.
    const cv::Scalar scene =
        WriteTintedMoon(rec, c.Pattern, true, c.Pattern == BayerPattern::RGGB ? (dir / "RGGB.avi").string() : "");
    // --debayer makes info report colour and the named pattern although the file says mono.
    const Result info = RunCli(app + "--json --debayer " + c.Name + " info " + rec);
    ASSERT_EQ(info.code, 0) << info.err;
    EXPECT_NE(info.out.find(std::string("\"colour\": true, \"bayer\": \"") + c.Name + "\""), std::string::npos) << info.out;
    const std::string out = (dir / (std::string(c.Name) + ".png")).string();
    const Result stacked = RunCli(app + "--debayer " + c.Name + " stack " + rec + " -o " + out);
    ASSERT_EQ(stacked.code, 0) << stacked.err;
    const cv::Scalar colour = RelativeMeanColour(out);
    const double top = std::max({scene[0], scene[1], scene[2]});
    std::printf("%s: stack B %.3f G %.3f R %.3f, scene B %.3f G %.3f R %.3f\n", c.Name, colour[0], colour[1], colour[2],
                scene[0] / top, scene[1] / top, scene[2] / top);
    // Each channel of the stack, relative to the brightest, must lie within 0.06 of the scene's.
    for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(colour[ch], scene[ch] / top, 0.06) << "channel " << ch;
  }
  const std::string rggb = (dir / "RGGB.ser").string();
  // An 8-bit AVI of the same mosaics, which no AVI can call a mosaic.
  const std::string avi = (dir / "RGGB.avi").string(), aviOut = (dir / "avi.png").string();
  // The pattern name is accepted in lower case and reported in capitals.
  const Result aviInfo = RunCli(app + "--json --debayer rggb info " + avi);
  ASSERT_EQ(aviInfo.code, 0) << aviInfo.err;
  EXPECT_NE(aviInfo.out.find("\"colour\": true, \"bayer\": \"RGGB\""), std::string::npos) << aviInfo.out;
  ASSERT_EQ(RunCli(app + "--debayer RGGB stack " + avi + " -o " + aviOut).code, 0);
  const cv::Scalar a = RelativeMeanColour(aviOut);
  // WriteTintedMoon's tints relative to red: blue 0.4, green 0.7, red 1.0.
  EXPECT_NEAR(a[0], 0.4, 0.06);
  EXPECT_NEAR(a[1], 0.7, 0.06);
  EXPECT_NEAR(a[2], 1.0, 0.06);
  // A batch run takes it for every recording it opens.
  const auto macro = dir / "stack.txt";
  std::ofstream(macro) << "Estimate-a\nAlign-a\nLimit0-a\nStack0-a\nSaveStack-S_\n";
  const Result batch = RunCli(app + "--yes --debayer RGGB batch --macro " + macro.string() + " " + rggb);
  ASSERT_EQ(batch.code, 0) << batch.err;
  std::string batchOut;
  // The batch output is found by its "S_" prefix, since BatchSaveName builds the rest of its name.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("S_", 0) == 0) batchOut = e.path().string();
  ASSERT_FALSE(batchOut.empty()) << batch.out;
  const cv::Scalar b = RelativeMeanColour(batchOut);
  EXPECT_NEAR(b[0], 0.4, 0.06) << batchOut;
  EXPECT_NEAR(b[1], 0.7, 0.06) << batchOut;
  EXPECT_NEAR(b[2], 1.0, 0.06) << batchOut;

  // Without --debayer the file is taken at its word, grey, and the stack's channels come out
  // equal.
  const Result asFiled = RunCli(app + "--json info " + rggb);
  ASSERT_EQ(asFiled.code, 0) << asFiled.err;
  EXPECT_NE(asFiled.out.find("\"colour\": false, \"bayer\": null"), std::string::npos) << asFiled.out;
  const std::string grey = (dir / "grey.png").string(), swapped = (dir / "swapped.png").string();
  ASSERT_EQ(RunCli(app + "--yes stack " + rggb + " -o " + grey).code, 0);
  const cv::Scalar g = RelativeMeanColour(grey);
  EXPECT_NEAR(g[0], 1.0, 0.01);
  EXPECT_NEAR(g[2], 1.0, 0.01);
  // An RGGB mosaic read as BGGR swaps red and blue samples, so blue comes out brightest and red
  // darkest.
  ASSERT_EQ(RunCli(app + "--debayer BGGR stack " + rggb + " -o " + swapped).code, 0);
  const cv::Scalar s = RelativeMeanColour(swapped);
  EXPECT_GT(s[0], s[1]);  // the red samples taken for blue
  EXPECT_GT(s[1], s[2]);
  std::filesystem::remove_all(dir);
}

// --debayer off keeps a Bayer file's mosaic grey; a recording whose colour is its own (an RGB
// SER) stays in colour. A name that is no pattern is a wrong command line.
TEST(Cli, DebayerOffKeepsABayerFileGreyAndNoPatternIsAUsageError) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_debayer_off_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string app = "--appdir " + dir.string() + " --set MatrixEdgesetting=30 ";
  const std::string rec = (dir / "bayer.ser").string(), out = (dir / "off.png").string();
  // This file keeps its RGGB colour id, so info reports the pattern unasked.
  WriteTintedMoon(rec, lumivane::simulate::BayerPattern::RGGB, false);
  const Result asFiled = RunCli(app + "--json info " + rec);
  EXPECT_NE(asFiled.out.find("\"colour\": true, \"bayer\": \"RGGB\""), std::string::npos) << asFiled.out;
  // --debayer off makes the same file grey, and its stack has three equal channels.
  const Result off = RunCli(app + "--json --debayer off info " + rec);
  ASSERT_EQ(off.code, 0) << off.err;
  EXPECT_NE(off.out.find("\"colour\": false, \"bayer\": null"), std::string::npos) << off.out;
  const Result stacked = RunCli(app + "--debayer off stack " + rec + " -o " + out);
  ASSERT_EQ(stacked.code, 0) << stacked.err;
  const cv::Scalar g = RelativeMeanColour(out);
  EXPECT_NEAR(g[0], 1.0, 0.01);
  EXPECT_NEAR(g[1], 1.0, 0.01);
  EXPECT_NEAR(g[2], 1.0, 0.01);

  // A name other than the four patterns or "off" is a wrong command line listing the accepted
  // values, and so is --debayer with no value.
  const Result wrong = RunCli("--debayer RGBG info " + rec);
  EXPECT_EQ(wrong.code, 2);
  EXPECT_NE(wrong.err.find("--debayer needs RGGB, GRBG, GBRG, BGGR or off, got \"RGBG\""), std::string::npos) << wrong.err;
  EXPECT_EQ(RunCli("--debayer").code, 2);
  std::filesystem::remove_all(dir);
}

namespace {

// A 16-bit RGB SER (colour id 100) of one 4 x 3 frame whose pixel (x, y) holds red 1000 + x,
// green 2000 + y, blue 3000 + x + y.
void WriteRgbSer(const std::string& path) {
  // A 178-byte header of zeros starting with the SER identifier; put32 writes a 32-bit value low
  // byte first at the given offset.
  std::vector<std::uint8_t> bytes(178, 0);
  std::memcpy(bytes.data(), "LUCAM-RECORDER", 14);
  auto put32 = [&](size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  put32(18, 100);  // RGB
  // Width 4, height 3, 16 bits per sample and one frame, at the SER header's offsets 26, 30, 34
  // and 38.
  put32(26, 4);
  put32(30, 3);
  put32(34, 16);
  put32(38, 1);
  // The samples follow the header pixel by pixel as red, green, blue; pixel (2, 1) holds 1002,
  // 2001 and 3003.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      for (const int v : {1000 + x, 2000 + y, 3000 + x + y}) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));  // low byte first
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
      }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// frame --at on a colour recording prints all three raw samples, R G B, and -o keeps them;
// --debayer off does not take an RGB SER's own colour away.
TEST(Cli, FrameAtPrintsTheThreeSamplesOfAnRgbSer) {
  const auto dir = std::filesystem::temp_directory_path() / ("lv_cli_rgbser_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string rec = (dir / "rgb.ser").string(), out = (dir / "f0.png").string();
  WriteRgbSer(rec);
  const std::string app = "--appdir " + dir.string() + " ";
  const Result at = RunCli(app + "frame " + rec + " --index 0 --at 2,1 --at 3,2 -o " + out);
  ASSERT_EQ(at.code, 0) << at.err;
  // The text output gives x,y, then "raw" with the samples in R, G, B order.
  EXPECT_NE(at.out.find("2,1 raw 1002, 2001, 3003 view"), std::string::npos) << at.out;
  EXPECT_NE(at.out.find("3,2 raw 1003, 2002, 3005 view"), std::string::npos) << at.out;
  const cv::Mat saved = cv::imread(out, cv::IMREAD_UNCHANGED);
  // The saved PNG keeps 16 bits and three channels; OpenCV holds them as B, G, R and at() takes
  // the row first, so (1, 2) is pixel x = 2, y = 1.
  ASSERT_EQ(saved.type(), CV_16UC3);
  EXPECT_EQ(saved.at<cv::Vec3w>(1, 2), cv::Vec3w(3003, 2001, 1002));  // B G R
  // --debayer off leaves an RGB SER in colour: all three raw samples are kept and info reports
  // colour with no pattern.
  const Result json = RunCli(app + "--json --debayer off frame " + rec + " --index 0 --at 0,0");
  ASSERT_EQ(json.code, 0) << json.err;
  EXPECT_NE(json.out.find("\"raw\": [1000, 2000, 3000]"), std::string::npos) << json.out;
  const Result info = RunCli(app + "--json --debayer off info " + rec);
  EXPECT_NE(info.out.find("\"colour\": true, \"bayer\": null"), std::string::npos) << info.out;
  std::filesystem::remove_all(dir);
}

// Files that are not regular files, or larger than any picture, are refused at once with the
// reason wherever a file is named: a FIFO would block a reader in open() for ever, /dev/zero
// (or a .bmp link to it) would be read until memory runs out, and a sparse "picture" of a
// gigabyte would be read whole. Each command runs under a timeout so that a hang fails
// instead of blocking.
TEST(Cli, FifosDevicesAndHugeFilesAreRefusedWithTheReason) {
  namespace fs = std::filesystem;
  const auto dir = fs::temp_directory_path() / ("lv_cli_special_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string still = (dir / "still.png").string(), fifo = (dir / "fifo.png").string();
  ASSERT_TRUE(cv::imwrite(still, cv::Mat(40, 48, CV_8UC3, cv::Scalar(40, 90, 160))));
  ASSERT_TRUE(cv::imwrite((dir / "still2.png").string(), cv::Mat(40, 48, CV_8UC3, cv::Scalar(50, 80, 150))));
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.bmp");
  const std::string huge = (dir / "huge.bmp").string();
  std::ofstream(huge).put('B');
  // The file reports 2^30 bytes, 1 GiB, twice the 512 MB the program accepts for a picture.
  ASSERT_EQ(::truncate(huge.c_str(), off_t{1} << 30), 0);  // sparse: no disk used
  // A frame list naming two stills with the FIFO between them, by names relative to the list's
  // folder.
  std::ofstream(dir / "list.lfl") << "still.png\nfifo.png\nstill2.png\n";
  const std::string app = "--appdir " + dir.string() + " --quiet ";
  const std::string out = " -o " + (dir / "out.bmp").string();
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  // The file name is printed in quotes, followed by the reason.
  const std::string notRegular = "\": not a regular file";
  // The link is refused under its own name, zero.bmp, so the check follows it to the device; only
  // the frame-list case exits 3, the others 1.
  const Case cases[] = {
      {"sharpen " + still + " --mask " + fifo + out, 1, fifo + notRegular},
      {"sharpen " + still + " --mask /dev/zero" + out, 1, "/dev/zero" + notRegular},
      {"sharpen " + still + " --mask " + (dir / "zero.bmp").string() + out, 1, "zero.bmp" + notRegular},
      {"sharpen " + still + " --mask " + huge + out, 1, "huge.bmp\": larger than 512 MB, the most a picture may be"},
      {"--dark " + fifo + " settings", 1, fifo + notRegular},
      {"--flat " + (dir / "zero.bmp").string() + " settings", 1, "zero.bmp" + notRegular},
      {"batch --macro " + fifo + " " + still, 1, fifo + notRegular},
      // The listed FIFO is a frame that cannot be read; the others are stacked.
      {"stack --no-align " + (dir / "list.lfl").string() + " -o " + (dir / "master.fitl").string(), 3, fifo + notRegular},
  };
  for (const Case& c : cases) {
    // Each run is wrapped in timeout, which kills the program after 20 seconds and then exits with
    // 137, 128 plus the KILL signal's 9, so that code marks a hang.
    const Result r = RunCli(app + c.args, "timeout -s KILL 20 ");
    EXPECT_NE(r.code, 137) << c.args << ": killed after 20 s";
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
  }
  // No case may leave the sharpen output behind.
  EXPECT_FALSE(fs::exists(dir / "out.bmp"));
  fs::remove_all(dir);
}

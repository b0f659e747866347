// The FITS writer: header cards byte for byte, data from the bottom row, the value formats,
// file names, the overwrite question, a failed write, and an independent reader.
#include "codecs/fits_reader.hpp"
#include "files/fits_writer.hpp"

#include <signal.h>
#include <cmath>
#include <sys/resource.h>

#include "files_fixture.hpp"

namespace lumivane::files {
namespace {

std::uint16_t Word(const std::string& file, size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(file[at]) << 8) | static_cast<unsigned char>(file[at + 1]));
}

TEST(FitsHeader, CardsInTheirColumns) {
  const std::string h = FitsHeader(-32, 3, 2, 0, "12/12/26", "21:05:09");
  ASSERT_EQ(h.size(), 2880u);
  auto card = [&](int i) { return h.substr(static_cast<size_t>(80 * i), 80); };
  EXPECT_EQ(card(0), "SIMPLE  =                    T" + std::string(50, ' '));
  EXPECT_EQ(card(1), "BITPIX  =                  -32" + std::string(50, ' '));
  EXPECT_EQ(card(3).substr(0, 30), "NAXIS1  =                    3");
  EXPECT_EQ(card(6).substr(0, 30), "BZERO   =                    0");
  EXPECT_EQ(card(7).substr(0, 30), "BYTESWAP=                    T");
  EXPECT_EQ(card(8).substr(0, 20), "DATE-OBS= '12/12/26'");
  EXPECT_EQ(card(9).substr(0, 20), "TIME-OBS= '21:05:09'");
  EXPECT_EQ(card(14).substr(0, 22), "COMMENT = LUMIVANE V60");
  EXPECT_EQ(card(16), "END" + std::string(77, ' '));
  EXPECT_EQ(card(35), std::string(80, ' '));
}

TEST_F(SaveRun, AMonoThreeByTwoStackIsTwoBlocksWithTheBottomRowFirst) {
  // Rows 10, 20 (top) and 40, 50, 60 (bottom): min 10, max 60, span 55.
  SetStack(3, 2, false, [](int, int x, int y) { return y == 0 ? 10.0f + 5 * x : 40.0f + 10 * x; });
  const auto written = WriteFITS(s, Path("moon.png"), SaveSource::Stack, kFits16);
  ASSERT_EQ(written, std::vector<std::string>{Path("moon.fit")});
  const std::string f = Bytes(written[0]);
  ASSERT_EQ(f.size(), 5760u);
  EXPECT_EQ(f.substr(80 * 3, 30), "NAXIS1  =                    3");
  EXPECT_EQ(f.substr(80 * 4, 30), "NAXIS2  =                    2");
  EXPECT_EQ(f.substr(80 * 6, 30), "BZERO   =                32768");
  auto sample = [](double v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::nearbyint(((v - 10) / 55.0 - 0.5) * 65535))); };
  EXPECT_EQ(Word(f, 2880), sample(40));   // bottom row first
  EXPECT_EQ(Word(f, 2884), sample(60));
  EXPECT_EQ(Word(f, 2886), sample(10));   // then the top row
  EXPECT_EQ(f.substr(2892), std::string(2880 - 12, '\0'));
  const int verify = Checker("fitsverify", "-q -e " + written[0]);  // errors only
  if (verify >= 0) EXPECT_EQ(verify, 0) << "fitsverify rejects " << written[0];
}

TEST_F(SaveRun, FormatsNamesAndValues) {
  SetStack(4, 4, true, [](int c, int x, int) { return static_cast<float>(100 + 50 * c + x); });
  // Colour: one file a channel.
  const auto three = WriteFITS(s, Path("moon.tif"), SaveSource::Stack, kFits32);
  EXPECT_EQ(three, (std::vector<std::string>{Path("moon_R.fit"), Path("moon_G.fit"), Path("moon_B.fit")}));
  EXPECT_EQ(Bytes(three[1]).substr(80, 30), "BITPIX  =                   32");
  // A constant mono stack: the span is 1e-6 and every sample is -32768.
  SetStack(2, 2, false, [](int, int, int) { return 7.0f; });
  const std::string flat = Bytes(WriteFITS(s, Path("flat"), SaveSource::Stack, kFits16)[0]);
  for (size_t i = 2880; i < 2888; i += 2) EXPECT_EQ(Word(flat, i), 0x8000);
  // The special variant keeps value x 128: in 16 bits while that fits, as floats for a
  // stack whose values x 128 leave the 16-bit range (a deep recording's master), read back
  // as written.
  SetStack(2, 1, false, [](int, int x, int) { return x == 0 ? 2.5f : 200.0f; });
  const auto special = WriteFITS(s, Path("dark.fit"), SaveSource::Stack, kFitsSpecial);
  ASSERT_EQ(special, std::vector<std::string>{Path("dark.fitl")});
  const std::string sp = Bytes(special[0]);
  EXPECT_EQ(sp.substr(80, 30), "BITPIX  =                   16");
  EXPECT_EQ(sp.substr(80 * 6, 30), "BZERO   =                    0");
  EXPECT_EQ(Word(sp, 2880), 320);
  EXPECT_EQ(Word(sp, 2882), 25600);
  SetStack(2, 1, false, [](int, int x, int) { return x == 0 ? 2.5f : 40000.0f; });
  const std::string deep = Bytes(WriteFITS(s, Path("deep.fitl"), SaveSource::Stack, kFitsSpecial)[0]);
  EXPECT_EQ(deep.substr(80, 30), "BITPIX  =                  -32");
  const codecs::FitsFrame back = codecs::ReadFITS(Path("deep.fitl"), {.MapFloats = false});
  EXPECT_FLOAT_EQ(back.Samples(0, 0), 320.0f);
  EXPECT_FLOAT_EQ(back.Samples(1, 0), 40000.0f * 128);
  if (const int verify = Checker("fitsverify", "-q -e " + Path("deep.fitl")); verify >= 0) EXPECT_EQ(verify, 0);
  // The processed image: 65535 is stored as 32767, 0 as -32768.
  s.Data.Processed16.Pixel(0, 0)[1] = 65535;
  s.Data.Processed16.Pixel(1, 0)[1] = 0;
  const std::string processed = Bytes(WriteFITS(s, Path("sharp"), SaveSource::Processed, kFits16)[0]);
  EXPECT_EQ(Word(processed, 2880), 0x7FFF);
  EXPECT_EQ(Word(processed, 2882), 0x8000);
}

TEST_F(SaveRun, AnExistingFileStaysWhenTheAnswerIsNoOrTheWriteFails) {
  SetStack(64, 64, false, [](int, int x, int y) { return static_cast<float>(x + y); });
  const std::string target = Path("keep.fit");
  { std::ofstream(target) << "precious"; }
  host.Answer(kResultNo);
  EXPECT_TRUE(WriteFITS(s, target, SaveSource::Stack, kFits16).empty());
  EXPECT_EQ(Bytes(target), "precious");
  ASSERT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(host.Messages()[0].Title, "File exists");
  EXPECT_EQ(host.Messages()[0].Text, " Overwrite existing file ( " + target + " ) ?");

  // A write that runs out of room (a file-size limit below the file's size).
  ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  host.Answer(kResultYes);
  const auto written = WriteFITS(s, target, SaveSource::Stack, kFits16);
  ::setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(Bytes(target), "precious");
  ASSERT_EQ(host.Messages().size(), 3u);
  EXPECT_EQ(host.Messages()[2].Title, "FIT not SAVED");
  EXPECT_EQ(host.Messages()[2].Text, "An error occured during fitsave");
  for (auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST_F(SaveRun, AnIndependentReaderSeesTheStackAndTheProcessedSamples) {
  // Debian's python3-astropy lives with the system's interpreter (PATH may name another).
  const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  if (std::system((python + " -c 'import astropy' >/dev/null 2>&1").c_str()) != 0) GTEST_SKIP() << "python3-astropy not installed";
  SetStack(5, 3, false, [](int, int x, int y) { return static_cast<float>(10 * x + y); });
  s.Data.Processed16.Pixel(4, 0)[1] = 65535;
  const std::string stack = WriteFITS(s, Path("stack"), SaveSource::Stack, kFits16)[0];
  const std::string processed = WriteFITS(s, Path("processed"), SaveSource::Processed, kFits16)[0];
  // astropy's rows run from the bottom: [0] is the image's last row.
  const std::string script =
      "import sys; from astropy.io import fits\n"
      "a = fits.getdata(sys.argv[1]); b = fits.getdata(sys.argv[2])\n"
      "assert a.shape == (3, 5), a.shape\n"
      "assert a[2][0] == 0, a[2][0]\n"
      "assert a[0][0] == round((2 / 46.2 - 0.5) * 65535) + 32768, a[0][0]\n"
      "assert b[2][4] == 65535, b[2][4]\n"
      "assert a.max() <= 59578 and a.min() >= 0\n";
  const std::string py = Path("check.py");
  { std::ofstream(py) << script; }
  EXPECT_EQ(std::system((python + " " + py + " " + stack + " " + processed).c_str()), 0);
}

}  // namespace
}  // namespace lumivane::files

// FITS frames: card parsing, sample types, row order, the cut and the row limit, the grey
// view and its description, the channel name rule, hostile files and the shared real files.
#include "codecs/fits_reader.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "codec_test_support.hpp"
#include "platform/error.hpp"

namespace lumivane::codecs {
namespace {

using testing::Bytes;
using testing::ScratchDir;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// An 80-character card holding `text` as written.
std::string Raw(const std::string& text) {
  std::string card = text;
  // Pads with blanks to the 80-column card width, and cuts a longer text to 80. That way 36 cards
  // fill each 2880-byte block exactly, and the block arithmetic in Fits and in the header cases
  // holds.
  card.resize(80, ' ');
  return card;
}
// A fixed-format card: keyword in columns 1-8, "= " in 9-10, value ending in column 30.
std::string Card(const std::string& key, const std::string& value) {
  std::string card = key;
  card.resize(8, ' ');
  // The value is right-justified in a 20-column field after the 10 columns of keyword and "= ", so
  // it ends at column 30; for example "16" gets 18 leading blanks. A value of 20 or more
  // characters gets no blanks and runs on past column 30. An empty value leaves the field blank.
  card += "= " + std::string(value.size() < 20 ? 20 - value.size() : 0, ' ') + value;
  return Raw(card);
}

// The header cards of a two-dimensional image, without END.
std::vector<std::string> ImageCards(int bitpix, long long width, long long height, const std::string& bzero = "") {
  std::vector<std::string> cards = {Card("SIMPLE", "T"), Card("BITPIX", std::to_string(bitpix)), Card("NAXIS", "2"),
                                    Card("NAXIS1", std::to_string(width)), Card("NAXIS2", std::to_string(height))};
  // An empty bzero text adds no BZERO card at all, so those frames are read with whatever offset
  // the reader uses by default.
  if (!bzero.empty()) cards.push_back(Card("BZERO", bzero));
  return cards;
}

// Header blocks (the cards, END unless left out, blank-padded) and the data, zero-padded.
Bytes Fits(const std::vector<std::string>& cards, const Bytes& data, bool end = true) {
  Bytes out;
  for (const std::string& c : cards) out.insert(out.end(), c.begin(), c.end());
  // END is left out only for the hostile case that checks the missing-END message.
  if (end) {
    const std::string e = Raw("END");
    out.insert(out.end(), e.begin(), e.end());
  }
  // Rounds the header up to whole 2880-byte blocks with blanks; for example five cards and END
  // take 480 bytes and grow to 2880. With no cards and no END the size stays 0.
  out.resize((out.size() + 2879) / 2880 * 2880, ' ');
  out.insert(out.end(), data.begin(), data.end());
  // The data is zero-padded to whole blocks too, so eight data bytes after one header block give a
  // 5760-byte file.
  out.resize((out.size() + 2879) / 2880 * 2880, 0);
  return out;
}

// Samples as the file stores them: big-endian, of the given BITPIX.
Bytes Samples(int bitpix, const std::vector<double>& values) {
  Bytes out;
  for (double v : values) {
    std::uint32_t bits = 0;
    // Four bytes serve both BITPIX 32 and the float default; the 8 and 16 cases shrink it.
    int bytes = 4;
    switch (bitpix) {
      case 8: bits = static_cast<std::uint8_t>(v), bytes = 1; break;
      // The detour through int16_t turns negative values into their two's-complement bits, so -1
      // is stored as 0xFFFF and -32768 as 0x8000. The 32-bit case does the same through int32_t.
      case 16: bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), bytes = 2; break;
      case 32: bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(v)); break;
      // Every other BITPIX, here only -32, stores the single-precision bit pattern, so NaN and the
      // infinities keep their float encodings.
      default: bits = std::bit_cast<std::uint32_t>(static_cast<float>(v)); break;
    }
    // Each case casts to its own width first, so bits carries nothing above its low `bytes` bytes.
    testing::Put(out, bits, bytes, true);
  }
  return out;
}

// The ScratchDir base supplies Write and Path, so every file below lives in the scratch folder.
class FitsReader : public ScratchDir {};

// --- The worked example, also under a locale that writes decimals with a comma --------------

// Switches the process to a locale whose decimal separator is a comma and back. When the
// system has no such locale installed, de_DE.UTF-8 is built into the scratch folder.
class CommaLocale {
 public:
  // The name from setlocale(LC_ALL, nullptr) is copied into a string at once, because a later
  // setlocale call may overwrite the buffer it points into.
  explicit CommaLocale(const std::string& folder) : saved_(std::setlocale(LC_ALL, nullptr)) {
    // The first accepted name with a comma decimal point ends the search. A name that is accepted
    // but uses a point stays set until the next try.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"}) {
      if (Use(name)) return;
    }
    // The fallback runs only where localedef and the de_DE source definition both exist; it
    // compiles the locale into the given folder.
    if (testing::HaveTool("localedef") && std::filesystem::exists("/usr/share/i18n/locales/de_DE")) {
      testing::Run("localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8'");
      // The earlier LOCPATH is kept so the destructor can put it back rather than unset it.
      if (const char* old = std::getenv("LOCPATH")) oldLocPath_ = old;
      ::setenv("LOCPATH", folder.c_str(), 1);
      setLocPath_ = true;
      if (Use("de_DE.UTF-8")) return;
    }
    // Use accepts C.UTF-8 even without a comma, so the constructor ends here when nothing better
    // was found. If even C.UTF-8 is refused, the last accepted locale, or the original one, stays
    // set, and Name() may be empty.
    Use("C.UTF-8");  // at least not the "C" locale; Comma() tells
  }
  // The locale is restored from the saved name first. LOCPATH is touched only when this object set
  // it; it is then restored or removed, as it was before.
  ~CommaLocale() {
    std::setlocale(LC_ALL, saved_.c_str());
    if (setLocPath_) {
      if (oldLocPath_) ::setenv("LOCPATH", oldLocPath_->c_str(), 1);
      else ::unsetenv("LOCPATH");
    }
  }
  // localeconv reports the decimal point of the locale set right now, so Comma() reflects whatever
  // Use left behind.
  bool Comma() const { return std::strcmp(std::localeconv()->decimal_point, ",") == 0; }
  const std::string& Name() const { return name_; }

 private:
  // A refused name returns false and leaves name_ unchanged. An accepted one is recorded in name_
  // even when Use returns false for lacking a comma.
  bool Use(const char* name) {
    if (!std::setlocale(LC_ALL, name)) return false;
    name_ = name;
    return Comma() || std::strcmp(name, "C.UTF-8") == 0;
  }
  std::string saved_, name_;
  std::optional<std::string> oldLocPath_;
  bool setLocPath_ = false;
};

// Checks one 2 x 2 16-bit frame with BZERO 32768. Read as int16, 0x8000 is -32768 and gives 0, and
// 0x7FFF is 32767 and gives 65535. 0x0000 gives 32768, and 0xC000 is -16384 and gives 16384.
// Samples(x, y) puts y = 0 at the top, so file row 1 supplies Samples(_, 0).
void ExpectWorkedExample(const std::string& path) {
  const FitsFrame f = ReadFITS(path);
  ASSERT_EQ(f.Width, 2);
  ASSERT_EQ(f.Height, 2);
  EXPECT_EQ(f.Bitpix, 16);
  EXPECT_EQ(f.Bzero, 32768);
  // File row 0 [0x8000, 0x7FFF] is the bottom row; file row 1 [0x0000, 0xC000] the top.
  EXPECT_EQ(f.Samples(0, 1), 0);
  EXPECT_EQ(f.Samples(1, 1), 65535);
  EXPECT_EQ(f.Samples(0, 0), 32768);
  EXPECT_EQ(f.Samples(1, 0), 16384);
  EXPECT_EQ(f.Min, 0);
  EXPECT_EQ(f.Max, 65535);
  // The greys fit (v - Min) / (Max - Min + 1) * 255 rounded, on all three channels. 32768 / 65536
  // * 255 = 127.5 gives 128, 16384 gives 63.75 and so 64, and 65535 gives 254.996 and so 255.
  const std::uint8_t expected[2][2] = {{128, 64}, {0, 255}};  // [y][x]
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(f.View.Pixel(x, y)[c], expected[y][x]) << x << "," << y;
  // The description holds the BITPIX, "bits", and the lowest and highest scaled sample.
  EXPECT_EQ(f.Description, "16bits, lo:0 hi:65535");
}

TEST_F(FitsReader, WorkedExampleReadsTheSameInAnyLocale) {
  // The same bytes go into all three files; only the spelling of BZERO differs: with a point, with
  // a comma and with no fraction.
  const Bytes data = {0x80, 0x00, 0x7F, 0xFF, 0x00, 0x00, 0xC0, 0x00};
  const std::string point = Write("point.fits", Fits(ImageCards(16, 2, 2, "32768.0"), data));
  const std::string comma = Write("comma.fits", Fits(ImageCards(16, 2, 2, "32768,0"), data));
  const std::string whole = Write("whole.fits", Fits(ImageCards(16, 2, 2, "32768"), data));
  for (const std::string& path : {point, comma, whole}) {
    SCOPED_TRACE(path + " in the C locale");
    ExpectWorkedExample(path);
  }
  // Path("") names the scratch folder itself, where a locale built by localedef is written.
  CommaLocale locale(Path(""));
  // Without a comma locale the second pass still runs under the name chosen, and only a note is
  // printed.
  if (!locale.Comma()) {
    std::printf("note: no locale with a decimal comma could be set; read under %s\n", locale.Name().c_str());
  }
  // Under a comma locale strtod stops at the point in "32768.0". The same expectations passing
  // here require the reader's number parsing not to depend on the process locale.
  for (const std::string& path : {point, comma, whole}) {
    SCOPED_TRACE(path + " in the locale " + locale.Name());
    ExpectWorkedExample(path);
  }
}

// --- BZERO texts, read in the C locale and in a comma locale ------------------------------

struct BzeroCase {
  const char* name;
  std::string card;  // the whole BZERO card
  double bzero;
};

// Each case gives the BZERO the reader must settle on. Every text it cannot read gives 0, and the
// file still opens. Whole values are rounded half to even: 100.4 gives 100, 100.5 gives 100, and
// 101.5 gives 102. -0.2 gives minus zero, which compares equal to 0. A value lying past column 30
// is ignored, while a free-format value further left is read.
TEST_F(FitsReader, BzeroTextsReadTheSameInAnyLocale) {
  const BzeroCase cases[] = {
      {"whole", Card("BZERO", "1500"), 1500},
      {"point", Card("BZERO", "1500.0"), 1500},
      {"comma", Card("BZERO", "1500,0"), 1500},
      {"exponent", Card("BZERO", "1.5E3"), 1500},
      {"plus sign", Card("BZERO", "+1500"), 1500},
      {"negative", Card("BZERO", "-32768"), -32768},
      {"rounds down", Card("BZERO", "100.4"), 100},
      {"tie to even", Card("BZERO", "100.5"), 100},
      {"tie up to even", Card("BZERO", "101.5"), 102},
      {"minus zero", Card("BZERO", "-0.2"), 0},
      {"comment inside the value field", Raw("BZERO   = 1500 / offset"), 1500},
      {"free format far left", Raw("BZERO   =  7"), 7},
      {"not a number", Card("BZERO", "'abc'"), 0},
      {"trailing text", Card("BZERO", "15x"), 0},
      {"empty", Card("BZERO", ""), 0},
      {"no equals sign", Raw("BZERO     1500"), 0},
      {"value past column 30", Raw("BZERO   =                          1500"), 0},
      {"not finite", Card("BZERO", "inf"), 0},
      {"absurd", Card("BZERO", "1E300"), 0},
  };
  std::vector<std::string> paths;
  for (const BzeroCase& c : cases) {
    std::vector<std::string> cards = ImageCards(16, 1, 1);
    cards.push_back(c.card);
    // Each case is a 1 x 1 16-bit frame storing 10, so the sample must read 10 + BZERO; the
    // "negative" case reads -32758.
    paths.push_back(Write(std::string(c.name) + ".fits", Fits(cards, Samples(16, {10}))));
  }
  auto check = [&](const std::string& where) {
    for (size_t i = 0; i < paths.size(); ++i) {
      SCOPED_TRACE(std::string(cases[i].name) + " in " + where);
      const FitsFrame f = ReadFITS(paths[i]);
      EXPECT_EQ(f.Bzero, cases[i].bzero);
      EXPECT_EQ(f.Samples(0, 0), 10 + cases[i].bzero);
      // The header-only reader must settle on the same BZERO as the full read.
      EXPECT_EQ(ReadFITSHeader(paths[i]).Bzero, cases[i].bzero);
    }
  };
  check("the C locale");
  // The second check runs while locale is alive; its destructor puts the earlier locale back when
  // the test ends.
  CommaLocale locale(Path(""));
  check(locale.Name());
}

// --- Sample types ---------------------------------------------------------------------------

struct SampleCase {
  const char* name;
  int bitpix;
  std::string bzero;
  std::vector<double> stored;   // one file row
  std::vector<double> values;   // Samples(x, 0)
  const char* description;
  bool mapFloats = false;       // FitsLimits::MapFloats
  std::vector<std::string> cards = {};  // more header cards
};

TEST_F(FitsReader, SampleTypesGiveTheirScaledValues) {
  // In "16 bits scaled" each value is the stored value times BSCALE plus BZERO: -10 * 0.1 + 1500.5
  // = 1499.5. The description rounds lo and hi, 1499.5 to 1500 and 1501.5 to 1502; -2.6 likewise
  // gives lo:-3. With MapFloats the range goes onto 0..65535. DATAMIN -10 and DATAMAX 70 send 10
  // to 20 / 80 * 65535 = 16383.75. BSCALE 2 and BZERO -1 turn 0.5..1.5 into 0..2 before mapping.
  const SampleCase cases[] = {
      {"8 bits are unsigned", 8, "", {0, 200, 255}, {0, 200, 255}, "8bits, lo:0 hi:255"},
      {"8 bits with bzero", 8, "-128", {0, 200}, {-128, 72}, "8bits, lo:-128 hi:72"},
      {"16 bits are signed", 16, "", {-32768, 32767, -1}, {-32768, 32767, -1}, "16bits, lo:-32768 hi:32767"},
      {"16 bits unsigned by bzero", 16, "32768", {-32768, 32767, 0}, {0, 65535, 32768}, "16bits, lo:0 hi:65535"},
      {"16 bits scaled", 16, "1500.5", {-10, 0, 10}, {1499.5, 1500.5, 1501.5}, "16bits, lo:1500 hi:1502", false,
       {Card("BSCALE", "0.1")}},
      {"32 bits are signed", 32, "", {-2147483648.0, 2147483647.0, 5}, {-2147483648.0, 2147483648.0, 5},
       "32bits, lo:-2147483648 hi:2147483648"},
      {"32 bits with bzero", 32, "2147483648", {-2147483648.0, 1}, {0, 2147483649.0},
       "32bits, lo:0 hi:2147483648"},  // kept as float
      // Floats as written (darks and flats keep their units).
      {"floats keep their fractions", -32, "", {1.5, 2.5, -0.4, -2.6, 1000000}, {1.5, 2.5, -0.4f, -2.6f, 1000000},
       "-32bits, lo:-3 hi:1000000"},
      {"float blanks read as 0", -32, "", {kNaN, kInf, -kInf, 7}, {0, 0, 0, 7}, "-32bits, lo:0 hi:7"},
      {"floats scaled", -32, "0.25", {kNaN, 3}, {0, 6.25}, "-32bits, lo:0 hi:6", false, {Card("BSCALE", "2")}},
      // Floats of a recording onto the working range.
      {"normalised floats onto 0..65535", -32, "", {0, 0.5, 1, 0.25}, {0, 32767.5, 65535, 16383.75},
       "-32bits, lo:0 hi:65535", true},
      {"other floats by their range", -32, "", {-2, 0, 2}, {0, 32767.5, 65535}, "-32bits, lo:0 hi:65535", true},
      {"a blank is black", -32, "", {kNaN, 0.5}, {0, 32767.5}, "-32bits, lo:0 hi:32768", true},
      {"by DATAMIN and DATAMAX", -32, "", {10, 20, 30}, {16383.75, 24575.625, 32767.5}, "-32bits, lo:16384 hi:32768", true,
       {Card("DATAMIN", "-10.0"), Card("DATAMAX", "70.0")}},
      {"by BSCALE and BZERO first", -32, "-1", {0.5, 1, 1.5}, {0, 32767.5, 65535}, "-32bits, lo:0 hi:65535", true,
       {Card("BSCALE", "2")}},
  };
  for (const SampleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // One file row of n samples, so Samples(x, 0) is the value stored at index x.
    const int n = static_cast<int>(c.stored.size());
    std::vector<std::string> cards = ImageCards(c.bitpix, n, 1, c.bzero);
    cards.insert(cards.end(), c.cards.begin(), c.cards.end());
    const std::string path = Write("samples.fits", Fits(cards, Samples(c.bitpix, c.stored)));
    // Default limits, except MapFloats, which each case sets.
    FitsLimits limits;
    limits.MapFloats = c.mapFloats;
    const FitsFrame f = ReadFITS(path, limits);
    ASSERT_EQ(f.Width, n);
    ASSERT_EQ(f.Height, 1);
    EXPECT_EQ(f.Bitpix, c.bitpix);
    // The expected value is cast to float, so the check is at float precision. This is why
    // 2147483647 is expected as 2147483648 and why -0.4f and -2.6f appear in the table.
    for (int x = 0; x < n; ++x) EXPECT_FLOAT_EQ(f.Samples(x, 0), static_cast<float>(c.values[static_cast<size_t>(x)])) << x;
    EXPECT_EQ(f.Description, c.description);
  }
}

// --- Row order, the cut to the largest frame, further planes ----------------------------

TEST_F(FitsReader, FirstFileRowIsTheBottomRow) {
  // 3 x 4, each sample its index in the file.
  std::vector<double> stored;
  // File row k holds 3k, 3k + 1 and 3k + 2.
  for (int i = 0; i < 12; ++i) stored.push_back(i);
  const FitsFrame f = ReadFITS(Write("rows.fits", Fits(ImageCards(16, 3, 4), Samples(16, stored))));
  ASSERT_EQ(f.Width, 3);
  ASSERT_EQ(f.Height, 4);
  for (int k = 0; k < 4; ++k)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(f.Samples(x, 3 - k), 3 * k + x) << x << "," << k;
  // The view follows the plane: the bottom row is darkest, the top row brightest.
  EXPECT_EQ(f.View.Pixel(0, 3)[0], 0);
  EXPECT_EQ(f.View.Pixel(2, 0)[0], 234);  // round(11 / 12 * 255)
}

TEST_F(FitsReader, TallFramesAreCutToTheLargestFrame) {
  // 100 x 7000, each row's samples hold the row number (mod 256).
  Bytes data;
  // Each file row is 100 bytes of its row number modulo 256, so a sample tells which file row it
  // came from.
  for (int k = 0; k < 7000; ++k) data.insert(data.end(), 100, static_cast<std::uint8_t>(k));
  const std::string path = Write("tall.fits", Fits(ImageCards(8, 100, 7000), data));
  const FitsFrame f = ReadFITS(path);
  EXPECT_EQ(f.Width, 100);
  // Only the first kMaxFrameDim file rows are kept, while OrigWidth and OrigHeight keep the header
  // size.
  EXPECT_EQ(f.Height, kMaxFrameDim);
  EXPECT_EQ(f.OrigWidth, 100);
  EXPECT_EQ(f.OrigHeight, 7000);
  EXPECT_EQ(f.Samples(99, kMaxFrameDim - 1), 0);                           // file row 0
  EXPECT_EQ(f.Samples(0, 0), static_cast<float>((kMaxFrameDim - 1) % 256));  // file row 6215

  // A smaller limit cuts both axes and keeps the first samples of the first rows.
  const FitsFrame small = ReadFITS(path, FitsLimits{.MaxDim = 3});
  EXPECT_EQ(small.Width, 3);
  EXPECT_EQ(small.Height, 3);
  EXPECT_EQ(small.Samples(0, 2), 0);
  EXPECT_EQ(small.Samples(2, 0), 2);
}

// Three planes of 2 x 2 follow each other in the data. Only the first four samples, 1..4, make the
// frame; Max 4 shows that the 100s and 200s of the later planes are not counted.
TEST_F(FitsReader, ACubeShowsItsFirstPlane) {
  std::vector<std::string> cards = {Card("SIMPLE", "T"), Card("BITPIX", "16"), Card("NAXIS", "3"),
                                    Card("NAXIS1", "2"), Card("NAXIS2", "2"), Card("NAXIS3", "3")};
  const FitsFrame f = ReadFITS(Write("cube.fits", Fits(cards, Samples(16, {1, 2, 3, 4, 100, 100, 100, 100, 200, 200, 200, 200}))));
  ASSERT_EQ(f.Width, 2);
  ASSERT_EQ(f.Height, 2);
  EXPECT_EQ(f.Samples(0, 1), 1);
  EXPECT_EQ(f.Samples(1, 1), 2);
  EXPECT_EQ(f.Samples(0, 0), 3);
  EXPECT_EQ(f.Samples(1, 0), 4);
  EXPECT_EQ(f.Max, 4);
}

// Rows exactly kReaderRowSamples wide are read. One sample more, or the wider 5000 and
// kMaxFrameDim, must be refused with a message naming the file, rather than cut as a tall frame's
// height is.
TEST_F(FitsReader, RowsUpToTheRowBufferAreRead) {
  struct WidthCase {
    long long width;
    bool reads;
  };
  for (const WidthCase c : {WidthCase{kReaderRowSamples, true}, WidthCase{kReaderRowSamples + 1, false},
                            WidthCase{5000, false}, WidthCase{kMaxFrameDim, false}}) {
    SCOPED_TRACE(c.width);
    const std::string path =
        Write("wide.fits", Fits(ImageCards(8, c.width, 1), Bytes(static_cast<size_t>(c.width), 9)));
    if (c.reads) {
      const FitsFrame f = ReadFITS(path);
      EXPECT_EQ(f.Width, c.width);
      EXPECT_EQ(f.Samples(static_cast<int>(c.width) - 1, 0), 9);
    } else {
      try {
        ReadFITS(path);
        ADD_FAILURE() << "a row of " << c.width << " samples was read";
      } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("wider than the 4001 samples"), std::string::npos) << e.what();
      }
    }
  }
}

// When Min equals Max there is no range to spread, and the view must equal a freshly constructed
// Bitmap24 of the same size.
TEST_F(FitsReader, AFlatFrameShowsBlack) {
  const FitsFrame f = ReadFITS(Write("flat.fits", Fits(ImageCards(8, 2, 2), Bytes(4, 7))));
  EXPECT_EQ(f.Min, 7);
  EXPECT_EQ(f.Max, 7);
  EXPECT_EQ(f.View, Bitmap24(2, 2));
  EXPECT_EQ(f.Description, "8bits, lo:7 hi:7");
}

// --- Header layouts that read as the 2 x 1 image [10, 20] ---------------------------------

struct HeaderCase {
  const char* name;
  std::vector<std::string> cards;
};

// Takes cards by value, so the caller's vector is left as it was and the extended copy is
// returned.
std::vector<std::string> With(std::vector<std::string> cards, const std::vector<std::string>& more) {
  cards.insert(cards.end(), more.begin(), more.end());
  return cards;
}
// COMMENT cards only add length, which lets the cases move END across the block border.
std::vector<std::string> Comments(int n) { return std::vector<std::string>(static_cast<size_t>(n), Raw("COMMENT x")); }

// All cases must read as the same 2 x 1 frame of 8-bit samples [10, 20]. With five plain cards, 30
// comments put END 36th and the data at 2880; 31 comments push END to card 37 and the data to
// 5760. The second case has no NAXIS card and puts "/ comments" and "+1" into value fields. The
// last case shows a later NAXIS1 card overriding an earlier one.
TEST_F(FitsReader, HeaderLayouts) {
  const std::vector<std::string> plain = ImageCards(8, 2, 1);
  const HeaderCase cases[] = {
      {"fixed format", plain},
      {"comments inside the value field",
       {Card("SIMPLE", "T"), Raw("BITPIX  = 8 / bits"), Raw("NAXIS1  = 2 / width"), Raw("NAXIS2  = +1 / rows")}},
      {"ENDTIME is not the end", With({Raw("ENDTIME = '2024-01-01T00:00:00'")}, With(Comments(40), plain))},
      {"END as the 36th card", With(plain, Comments(35 - static_cast<int>(plain.size())))},
      {"END opening the second block", With(plain, Comments(36 - static_cast<int>(plain.size())))},
      {"NAXIS12 is another keyword", With(plain, {Card("NAXIS12", "9"), Card("BITPIXEL", "16")})},
      {"BSCALE of 1 changes nothing", With(plain, {Card("BSCALE", "1.0")})},
      {"an unreadable BSCALE counts as 1", With(plain, {Card("BSCALE", "'two'")})},
      {"the last card of a keyword counts", With({Card("NAXIS1", "7")}, plain)},
  };
  for (const HeaderCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("header.fits", Fits(c.cards, {10, 20}));
    const FitsFrame f = ReadFITS(path);
    ASSERT_EQ(f.Width, 2);
    ASSERT_EQ(f.Height, 1);
    EXPECT_EQ(f.Samples(0, 0), 10);
    EXPECT_EQ(f.Samples(1, 0), 20);
    // One more card for END; (cards + 35) / 36 rounds up to whole 36-card blocks. For example, 47
    // cards give 2 blocks and an offset of 5760.
    const size_t cards = c.cards.size() + 1;
    EXPECT_EQ(ReadFITSHeader(path).DataOffset, (cards + 35) / 36 * 2880);
  }
}

// --- Hostile files ---------------------------------------------------------------------------

struct HostileCase {
  const char* name;
  std::function<Bytes()> make;
  const char* message;  // part of the expected message
};

// A size beyond the buffer leaves it whole; otherwise the tail is dropped.
Bytes Cut(Bytes b, size_t size) {
  b.resize(std::min(size, b.size()));
  return b;
}

TEST_F(FitsReader, HostileFilesAreRefusedWithAMessage) {
  // The good file is one header block of five cards and END, plus twelve data bytes zero-padded,
  // 5760 bytes in all. The Cut cases take prefixes of it: 1000 keeps END but no data, 2890 keeps
  // ten of the twelve data bytes, and 2880 keeps the header alone.
  const Bytes good = Fits(ImageCards(16, 3, 2), Samples(16, {1, 2, 3, 4, 5, 6}));
  // Files without a whole END card, even zeros or three bytes, get the missing-END message. Sizes
  // that cannot be honoured get "is absurd". Sizes of zero or below, or a missing NAXIS1 or NAXIS2
  // card, get "gives no image size".
  const HostileCase cases[] = {
      {"empty file", [] { return Bytes(); }, "END card is missing"},
      {"zeros", [] { return Bytes(5760, 0); }, "END card is missing"},
      {"no END", [] { return Fits(ImageCards(8, 2, 1), {1, 2}, false); }, "END card is missing"},
      {"only a part of a card", [] { return Bytes{'E', 'N', 'D'}; }, "END card is missing"},
      {"header block cut after END", [&] { return Cut(good, 1000); }, "ends before its image data"},
      {"data cut", [&] { return Cut(good, 2880 + 10); }, "ends before its image data"},
      {"no data at all", [&] { return Cut(good, 2880); }, "ends before its image data"},
      {"more rows announced than held", [] { return Fits(ImageCards(16, 3, 5000), Samples(16, {1, 2, 3})); },
       "ends before its image data"},
      {"more rows than the cut, far too few held",
       [] { return Fits(ImageCards(8, 4000, 9000000000LL), Bytes(4000, 1)); }, "is absurd"},
      {"no NAXIS1", [] { return Fits({Card("BITPIX", "8"), Card("NAXIS2", "1")}, {1}); }, "gives no image size"},
      {"no NAXIS2", [] { return Fits({Card("BITPIX", "8"), Card("NAXIS1", "1")}, {1}); }, "gives no image size"},
      {"NAXIS1 zero", [] { return Fits(ImageCards(8, 0, 1), {1}); }, "gives no image size"},
      {"NAXIS2 negative", [] { return Fits(ImageCards(8, 2, -1), {1}); }, "gives no image size"},
      {"NAXIS1 negative", [] { return Fits(ImageCards(16, -4, 1), {1}); }, "gives no image size"},
      {"NAXIS1 absurd", [] { return Fits(ImageCards(16, 99999999999LL, 1), {1}); }, "is absurd"},
      {"NAXIS1 beyond 64 bits",
       [] { return Fits({Card("BITPIX", "8"), Card("NAXIS1", "99999999999999999999"), Card("NAXIS2", "1")}, {1}); },
       "NAXIS1 does not hold a whole number"},
      {"NAXIS1 card without =",
       [] { return Fits({Card("BITPIX", "8"), Raw("NAXIS1  2"), Card("NAXIS2", "1")}, {1, 2}); },
       "NAXIS1 has no \"=\""},
      {"NAXIS2 not a number", [] { return Fits({Card("BITPIX", "8"), Card("NAXIS1", "2"), Card("NAXIS2", "two")}, {1}); },
       "NAXIS2 does not hold a whole number"},
      {"BITPIX as a decimal", [] { return Fits({Card("BITPIX", "8.0"), Card("NAXIS1", "2"), Card("NAXIS2", "1")}, {1}); },
       "BITPIX does not hold a whole number"},
  };
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write("hostile.fits", c.make());
    // Pass 0 runs ReadFITS, which must throw an Error other than FitsFormatError, quoting the path
    // and holding the case's message. Pass 1 runs ReadFITSHeader, which may succeed, but any error
    // it throws must also quote the path.
    for (int header = 0; header < 2; ++header) {
      try {
        if (header) {
          ReadFITSHeader(path);
          continue;  // the header alone may be fine
        }
        ReadFITS(path);
        ADD_FAILURE() << "no error";
      } catch (const FitsFormatError& e) {
        ADD_FAILURE() << "format error " << e.what();
      } catch (const Error& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("\"" + path + "\""), std::string::npos) << what;
        if (!header) {
          EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
      }
    }
  }
}

TEST_F(FitsReader, UnsupportedBitpixGivesTheFormatMessage) {
  // Each BITPIX outside the supported set must raise FitsFormatError carrying that value. 0 stands
  // for a header with no BITPIX card, whose value is expected to come back as 0.
  for (int bitpix : {64, 0, 12, -16, 24, -8}) {
    SCOPED_TRACE(bitpix);
    std::vector<std::string> cards = ImageCards(bitpix, 2, 2);
    // ImageCards puts BITPIX second, so begin() + 1 removes it.
    if (bitpix == 0) cards.erase(cards.begin() + 1);  // no BITPIX card at all
    // 64 zero bytes cover a 2 x 2 frame even at eight bytes a sample.
    const std::string path = Write("format.fits", Fits(cards, Bytes(64, 0)));
    try {
      ReadFITS(path);
      ADD_FAILURE() << "no error";
    } catch (const FitsFormatError& e) {
      EXPECT_STREQ(FitsFormatError::kTitle, "Fits format error");
      EXPECT_STREQ(FitsFormatError::kText, "Unsupported fits format");
      EXPECT_EQ(e.Bitpix(), bitpix);
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
      EXPECT_NE(std::string(e.what()).find("Unsupported fits format"), std::string::npos);
    }
  }
}

TEST_F(FitsReader, MissingFilesAndFoldersAreRefused) {
  // Path("") is the scratch folder, so the second case opens a folder rather than a file. Both
  // must fail with the quoted path, and the header reader must fail too.
  for (const std::string& path : {Path("missing.fits"), Path("")}) {
    SCOPED_TRACE(path);
    try {
      ReadFITS(path);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
    }
    EXPECT_THROW(ReadFITSHeader(path), Error);
  }
}

// --- The channel name rule -----------------------------------------------------------------

TEST(FitsChannelNames, TwoCharactersOrTheNamedChannel) {
  struct NameCase {
    const char* path;
    const char* channel;
    bool luminance;
  };
  const NameCase cases[] = {
      {"saturn.luminance.fit", "_L", true},
      {"saturn.red.fit", "_R", false},
      {"/data/Jupiter.Green.FITS", "_G", false},
      {"mars.blue.fts", "_B", false},
      {"moon_l.fit", "_L", true},
      {"moon_R.fit", "_R", false},
      {"moon.fit", "ON", false},
      {"m.fit", "M", false},
      {"a.luminance.red.fit", "_L", true},  // luminance is checked last
      {"a.red.blue.fit", "_B", false},
      {"/night.luminance/moon_G.fit", "_G", false},  // the folder does not count
      {"C:moon_x", "_X", false},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FitsChannelName(c.path), c.channel);
    EXPECT_EQ(IsFitsLuminanceName(c.path), c.luminance);
  }
}

// --- Real files -------------------------------------------------------------------------------

// The first plane of a FITS file decoded here on its own terms: values in file order,
// times BSCALE plus BZERO (rounded for whole numbers unscaled), float blanks as 0.
struct Plain {
  // BSCALE defaults to 1 and BZERO to 0 for files without those cards.
  int bitpix = 0;
  long long width = 0, height = 0;
  double bzero = 0, bscale = 1;
  std::vector<double> values;
};

Bytes LoadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Walks the 80-byte cards from the start until END and reads fixed-format values from columns
// 11-30. It therefore expects each real file to hold an END card and fixed-format numbers.
Plain DecodeHere(const Bytes& file) {
  Plain p;
  size_t pos = 0;
  for (;; pos += 80) {
    const std::string card(file.begin() + static_cast<long>(pos), file.begin() + static_cast<long>(pos + 80));
    const std::string key = card.substr(0, 8);
    const std::string value = card.substr(10, 20);
    if (key == "END     ") break;
    if (key == "BITPIX  ") p.bitpix = std::stoi(value);
    if (key == "NAXIS1  ") p.width = std::stoll(value);
    if (key == "NAXIS2  ") p.height = std::stoll(value);
    if (key == "BZERO   ") p.bzero = std::stod(value);
    if (key == "BSCALE  ") p.bscale = std::stod(value);
  }
  // Unscaled whole-number types get their BZERO rounded to a whole number, matching the rounding
  // the BZERO cases expect from the reader.
  if (p.bitpix > 0 && p.bscale == 1) p.bzero = std::nearbyint(p.bzero);
  // The data starts at the block after the one holding END: END at offset 400 gives 2880, and END
  // at 2880 gives 5760.
  const size_t data = (pos / 2880 + 1) * 2880;
  // Bytes per sample come from |BITPIX|, for example 2 for 16 and 8 for -64.
  const size_t bytes = static_cast<size_t>(std::abs(p.bitpix) / 8);
  for (long long i = 0; i < p.width * p.height; ++i) {
    const std::uint8_t* s = file.data() + data + static_cast<size_t>(i) * bytes;
    std::uint64_t u = 0;
    // Big-endian: each new byte shifts the earlier ones up by 8 bits.
    for (size_t b = 0; b < bytes; ++b) u = u << 8 | s[b];
    double v = 0;
    if (p.bitpix == 8) v = static_cast<double>(u);
    // Casting the accumulator to int16_t keeps its low 16 bits as a signed value, as the 32-bit
    // line does with int32_t.
    if (p.bitpix == 16) v = static_cast<std::int16_t>(u);
    if (p.bitpix == 32) v = static_cast<std::int32_t>(u);
    if (p.bitpix == -32) v = std::bit_cast<float>(static_cast<std::uint32_t>(u));
    if (p.bitpix == -64) v = std::bit_cast<double>(u);
    // Non-finite values give 0. Finite ones are scaled and then rounded to float, the precision at
    // which they are compared with the frame's samples.
    p.values.push_back(std::isfinite(v) ? static_cast<float>(v * p.bscale + p.bzero) : 0.0);
  }
  return p;
}

struct RealCase {
  const char* file;
  int width, height, bitpix;
  double min, max;  // of the values as written
  struct Spot {
    int x, fileRow;
    double value;  // as written
  };
  std::vector<Spot> spots;  // read with astropy 5.2; the brightest first
  // Floats of a recording: the range mapped onto 0..65535.
  double mapFrom = 0, mapTo = 0;
};

// The test is skipped unless LUMIVANE_TESTDATA names the folder that holds the shared files under
// fits/.
TEST(FitsRealFiles, OpenWithTheirValues) {
  const char* d = std::getenv("LUMIVANE_TESTDATA");
  if (!d || !*d) GTEST_SKIP() << "LUMIVANE_TESTDATA is not set";
  const RealCase cases[] = {
      {"astropy_arange.fits", 11, 10, 32, 0, 109, {{10, 9, 109}, {3, 5, 58}}},
      {"astropy_fixed-1890.fits", 100, 100, 16, 1890, 1890, {{0, 0, 1890}, {99, 99, 1890}}},
      // BSCALE 0.0457... and BZERO 1500 applied.
      {"astropy_scale.fits", 20, 21, 16, 491.882080078125, 2726.615234375,
       {{8, 2, 2726.615234375}, {4, 15, 491.882080078125}, {3, 5, 505.56964111328125}}},
      {"skimage_simple_m51.fits", 256, 256, 16, 34, 6630, {{173, 94, 6630}, {5, 54, 34}, {3, 5, 38}}},
      // 5760 NaN blanks read as 0.
      {"planetmapper_europa_vlt_sphere.fits", 220, 208, -32, 0, 6752.67431640625, {{128, 110, 6752.67431640625}, {0, 0, 0}},
       0, 6752.67431640625},
      {"sunpy_hsi_image_20101016_191218.fits", 64, 64, -32, -0.19974228739738464, 1.9280028343200684,
       {{35, 30, 1.9280028343200684}, {47, 45, -0.19974228739738464}, {3, 5, 0.122430719435215}}, -0.19974228739738464,
       1.9280028343200684},
      {"sunpy_eit_efz20040301.000010_s.fits", 128, 128, -64, 0, 1991, {{81, 68, 1991}, {52, 32, 0}, {3, 5, 854.5}}, 0, 1991},
      // DATAMIN -6 and DATAMAX 12115 give the mapped range.
      {"sunpy_aia_171_level1.fits", 128, 128, -64, -1.75, 4212.75, {{70, 50, 4212.75}, {119, 3, -1.75}, {3, 5, 0}}, -6,
       12115},
  };
  for (const RealCase& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = std::string(d) + "/fits/" + c.file;
    // MapFloats is off so float files keep their values as written and can match the spots and
    // DecodeHere.
    FitsLimits asWritten;
    asWritten.MapFloats = false;
    const FitsFrame f = ReadFITS(path, asWritten);
    ASSERT_EQ(f.Width, c.width);
    ASSERT_EQ(f.Height, c.height);
    EXPECT_EQ(f.Bitpix, c.bitpix);
    EXPECT_FLOAT_EQ(f.Min, c.min);
    EXPECT_FLOAT_EQ(f.Max, c.max);
    for (const RealCase::Spot& s : c.spots)
      EXPECT_FLOAT_EQ(f.Samples(s.x, c.height - 1 - s.fileRow), s.value) << s.x << "," << s.fileRow;

    const Plain plain = DecodeHere(LoadFile(path));
    ASSERT_EQ(plain.width, c.width);
    ASSERT_EQ(plain.height, c.height);
    // Counts the samples, across the whole plane, that differ from the independent decode.
    int wrong = 0;
    for (int k = 0; k < c.height; ++k)
      for (int x = 0; x < c.width; ++x)
        wrong += f.Samples(x, c.height - 1 - k) != static_cast<float>(plain.values[static_cast<size_t>(k) * c.width + x]);
    EXPECT_EQ(wrong, 0);
    if (c.max > c.min) {
      const RealCase::Spot& top = c.spots.front();  // the brightest sample comes first
      // The grey of the brightest sample, checked on the green channel only. For a range 0..109 it
      // is 109 / 110 * 255 = 252.7, giving 253; a value above 254 becomes 255. Flat files skip
      // this check.
      const double g = std::nearbyint((c.max - c.min) / (c.max - c.min + 1) * 255);
      EXPECT_EQ(f.View.Pixel(top.x, c.height - 1 - top.fileRow)[1], g > 254 ? 255 : g);
    }
    // A recording's floats: the mapped range onto 0..65535, the same picture.
    const FitsFrame mapped = ReadFITS(path);
    if (c.bitpix > 0) {
      EXPECT_EQ(mapped.Samples(c.spots[0].x, c.height - 1 - c.spots[0].fileRow), f.Samples(c.spots[0].x, c.height - 1 - c.spots[0].fileRow));
      continue;
    }
    for (const RealCase::Spot& s : c.spots)
      EXPECT_NEAR(mapped.Samples(s.x, c.height - 1 - s.fileRow), (s.value - c.mapFrom) / (c.mapTo - c.mapFrom) * 65535, 0.02)
          << s.x << "," << s.fileRow;
    // The mapped frame's range must stay within 0..65535.
    EXPECT_GE(mapped.Min, 0);
    EXPECT_LE(mapped.Max, 65535);
  }
}

}  // namespace
}  // namespace lumivane::codecs

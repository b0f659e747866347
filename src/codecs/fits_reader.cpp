/*
 * Parses the primary header of a FITS file card by card and decodes its first image plane into
 * float samples and an 8-bit grey view. Decode calls ReadHeader, which scans 2880-byte blocks up
 * to the END card and records where the data begin. Decode then checks the size, BITPIX and row
 * width, seeks to the data and converts each row with ConvertRow and a reader for its BITPIX.
 * Float data are afterwards mapped onto the working range or have their blanks set to 0, and the
 * view is stretched between the final minimum and maximum.
 */
#include "codecs/fits_reader.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>


#include "codecs/codec_util.hpp"
#include "platform/regular_file.hpp"
#include "session/rounding.hpp"

namespace lumivane::codecs {

FitsFormatError::FitsFormatError(const std::string& path, long long bitpix)
    : Error("Cannot read \"" + path + "\": " + kText + " (BITPIX " + std::to_string(bitpix) + ")"),
      bitpix_(bitpix) {}

namespace {

constexpr size_t kCardBytes = 80;
constexpr size_t kCardsPerBlock = 36;
constexpr size_t kBlockBytes = kCardBytes * kCardsPerBlock;  // 2880
constexpr size_t kValueEnd = 30;  // a card's value is read up to column 30
// A BZERO beyond this is taken as unreadable: the sums with it would leave float range.
constexpr double kLargestBzero = 1e15;

// Lets File close the stream on every exit from ReadFITS and ReadFITSHeader, including the
// decoder's throws.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for reading and gives its size (a pipe or device would never end).
// The data are read in parts checked against that size, so any size is taken.
File OpenRegular(const std::string& path, std::uint64_t& size) {
  // The checked file's stream is handed to File, which then owns and closes it; the size is kept
  // to bound the header scan.
  platform::RegularFile regular(path, platform::kAnySize);
  size = regular.Size();
  return File(regular.ReleaseAsStream());
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}
std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// What may follow a number inside the value field: blanks, then nothing or a comment.
bool OnlyCommentAfter(std::string_view rest) {
  rest = TrimLeft(rest);
  return rest.empty() || rest.front() == '/';
}

// The keyword of a card: its first eight characters without trailing blanks.
std::string_view Keyword(std::string_view card) { return TrimRight(card.substr(0, 8)); }

// The text after the card's first "=" up to column 30, without trailing blanks; nothing
// when the card has no "=".
std::optional<std::string_view> ValueText(std::string_view card) {
  // Example: in "NAXIS1  =                 1024 / width" the '=' is at column 8, so columns 9 to
  // 29 are taken and trailing blanks cut. Leading blanks are left for the parsers to trim.
  const size_t eq = card.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  // An '=' at column 29 or later leaves no value field, and the empty text returned here reads as
  // nothing. Without this test the length would wrap and the value would run to the card's end.
  if (eq + 1 >= kValueEnd) return std::string_view();
  return TrimRight(card.substr(eq + 1, kValueEnd - eq - 1));
}

std::optional<long long> ParseWhole(std::string_view text) {
  text = TrimLeft(text);
  // std::from_chars takes no leading '+', so it is dropped first. "12 / count" then reads as 12,
  // while "12abc" reads as nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end == text.data()) return std::nullopt;
  if (!OnlyCommentAfter(std::string_view(end, static_cast<size_t>(text.data() + text.size() - end)))) {
    return std::nullopt;
  }
  return v;
}

// A decimal number written with "." or "," as the separator, whatever the locale (FITS
// writes "E" or "D" exponents; "D" is read as "E"); nothing when it does not read or lies
// beyond kLargestBzero.
std::optional<double> ParseDecimal(std::string_view text) {
  text = TrimLeft(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // ValueText gives at most 29 characters, so the copy holds a whole value, with ',' turned into
  // '.' and 'D' into 'E'. std::from_chars ignores the locale, so "1.5D3" gives 1500 and "0,25"
  // gives 0.25.
  char buffer[kValueEnd];
  const size_t n = std::min(text.size(), sizeof buffer);
  for (size_t i = 0; i < n; ++i) buffer[i] = text[i] == ',' ? '.' : (text[i] == 'D' || text[i] == 'd') ? 'E' : text[i];
  double v = 0;
  const auto [end, ec] = std::from_chars(buffer, buffer + n, v);
  if (ec != std::errc() || end == buffer) return std::nullopt;
  if (!OnlyCommentAfter(std::string_view(end, static_cast<size_t>(buffer + n - end)))) return std::nullopt;
  // A non-finite value, or one beyond kLargestBzero, counts as unreadable, and the callers fall
  // back to their defaults.
  if (!std::isfinite(v) || std::fabs(v) > kLargestBzero) return std::nullopt;
  return v + 0.0;  // + 0.0 turns -0 into 0
}

// BZERO of whole-number samples: rounded to a whole number; 0 when it does not read.
double ParseBzero(std::string_view text) { return RoundEven(ParseDecimal(text).value_or(0)) + 0.0; }

// Used only for NAXIS1, NAXIS2 and BITPIX, which must read. A missing '=' or a value that is not a
// whole number stops the read, whereas BZERO and BSCALE fall back instead.
long long WholeValue(const std::string& path, std::string_view card, std::string_view keyword) {
  const std::optional<std::string_view> text = ValueText(card);
  if (!text) ThrowReadError(path, "the FITS card " + std::string(keyword) + " has no \"=\"");
  const std::optional<long long> v = ParseWhole(*text);
  if (!v) ThrowReadError(path, "the FITS card " + std::string(keyword) + " does not hold a whole number");
  return *v;
}

FitsHeader ReadHeader(const std::string& path, std::FILE* file, std::uint64_t fileSize) {
  FitsHeader header;
  char block[kBlockBytes];
  // A short read that is not an error marks the file's end. The whole cards in that last part are
  // still scanned before the loop stops.
  for (std::uint64_t offset = 0; offset < fileSize; offset += kBlockBytes) {
    const size_t got = std::fread(block, 1, kBlockBytes, file);
    if (got < kBlockBytes && std::ferror(file)) ThrowReadError(path, std::strerror(errno ? errno : EIO));
    for (size_t c = 0; c + kCardBytes <= got; c += kCardBytes) {
      const std::string_view card(block + c, kCardBytes);
      const std::string_view key = Keyword(card);
      if (key == "END") {
        // Data begin at the block after the one holding END, so END in the first block gives
        // DataOffset 2880. Cards after END are never read.
        header.DataOffset = offset + kBlockBytes;
        return header;
      }
      if (key == "NAXIS1") header.Naxis1 = WholeValue(path, card, key);
      else if (key == "NAXIS2") header.Naxis2 = WholeValue(path, card, key);
      else if (key == "BITPIX") header.Bitpix = WholeValue(path, card, key);
      else if (key == "BZERO") {
        const std::string_view text = ValueText(card).value_or(std::string_view());
        header.Bzero = ParseBzero(text);
        // Both forms are kept: Decode applies the rounded one to whole-number data with BSCALE 1,
        // and the exact one otherwise.
        header.ExactBzero = ParseDecimal(text).value_or(0);
      } else if (key == "BSCALE") {
        const std::optional<double> v = ParseDecimal(ValueText(card).value_or(std::string_view()));
        // BSCALE 0 would turn every sample into BZERO, so it counts as 1, as an unreadable value
        // does.
        header.Bscale = v && *v != 0 ? *v : 1.0;
      } else if (key == "DATAMIN") {
        header.DataMin = ParseDecimal(ValueText(card).value_or(std::string_view()));
      } else if (key == "DATAMAX") {
        header.DataMax = ParseDecimal(ValueText(card).value_or(std::string_view()));
      }
    }
    if (got < kBlockBytes) break;
  }
  ThrowReadError(path, "no FITS header: the END card is missing");
}

// Converts one file row (big-endian samples) to values, sample x bscale + bzero; `Sample`
// gives the sample at i. A float sample that is not a number (a blank) or infinite is kept
// as NaN and left out of lo and hi.
template <typename Sample>
void ConvertRow(const std::uint8_t* in, int width, double bscale, double bzero, float* out, double& lo, double& hi,
                long long& blanks, Sample sample) {
  // Only float samples can be non-finite, so whole numbers always reach the scaling. For BITPIX 16
  // with BZERO 32768, a stored -32768 becomes 0 and 32767 becomes 65535.
  for (int x = 0; x < width; ++x) {
    const double raw = sample(in, x);
    if (!std::isfinite(raw)) {
      out[x] = std::numeric_limits<float>::quiet_NaN();
      ++blanks;
      continue;
    }
    const float v = static_cast<float>(bscale == 1.0 ? raw + bzero : raw * bscale + bzero) + 0.0f;
    out[x] = v;
    lo = std::min<double>(lo, v);
    hi = std::max<double>(hi, v);
  }
}

// Float samples onto 0..65535: DATAMIN..DATAMAX where the header gives both, 0..1 for data
// normalised to it, else the data's own range. Blanks become 0.
void MapFloatsToWorkingRange(const FitsHeader& header, FloatPlane& samples, double& lo, double& hi) {
  // Examples without DATAMIN and DATAMAX: values from 0.2 to 0.8 lie inside 0..1, so the range is
  // 0..1 and 0.5 maps to 32767.5. Values from 10 to 20 use their own range, and 15 likewise maps
  // to 32767.5.
  double from = lo, to = hi;
  if (header.DataMin && header.DataMax && *header.DataMax > *header.DataMin) {
    from = *header.DataMin, to = *header.DataMax;
  } else if (lo >= 0 && hi <= 1) {
    from = 0, to = 1;
  }
  // A frame of only 5.0 lies outside 0..1, so it gives from 5 and to 6, and every sample maps to
  // 0.
  if (!(to > from)) to = from + 1;  // an even frame: shown black
  const double scale = kFitsWorkingTop / (to - from);
  double newLo = std::numeric_limits<double>::infinity(), newHi = -newLo;
  for (int y = 0; y < samples.Height(); ++y) {
    float* row = samples.Row(y);
    for (int x = 0; x < samples.Width(); ++x) {
      const float v = std::isnan(row[x]) ? 0.0f
                                         : static_cast<float>(std::clamp((row[x] - from) * scale, 0.0, kFitsWorkingTop));
      row[x] = v;
      newLo = std::min<double>(newLo, v), newHi = std::max<double>(newHi, v);
    }
  }
  lo = newLo, hi = newHi;
}

std::string WholeText(double v) {
  // 400 characters hold any finite double written in fixed notation with no decimals; a failed
  // conversion shows "?".
  char text[400];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 0);
  return ec == std::errc() ? std::string(text, end) : std::string("?");
}

FitsFrame Decode(const std::string& path, std::FILE* file, std::uint64_t fileSize, const FitsLimits& limits) {
  const FitsHeader header = ReadHeader(path, file, fileSize);
  // The axes are stored in int fields, so larger values are refused before the casts below.
  constexpr long long kLargestAxis = std::numeric_limits<int>::max();
  if (header.Naxis1 < 1 || header.Naxis2 < 1) {
    ThrowReadError(path, "the FITS header gives no image size (NAXIS1 " + std::to_string(header.Naxis1) +
                             ", NAXIS2 " + std::to_string(header.Naxis2) + ")");
  }
  if (header.Naxis1 > kLargestAxis || header.Naxis2 > kLargestAxis) {
    ThrowReadError(path, "the FITS image size " + std::to_string(header.Naxis1) + " x " +
                             std::to_string(header.Naxis2) + " is absurd");
  }
  const long long bitpix = header.Bitpix;
  if (bitpix != 8 && bitpix != 16 && bitpix != 32 && bitpix != -32 && bitpix != -64) throw FitsFormatError(path, bitpix);
  if (header.Naxis1 > limits.MaxRowSamples) {
    ThrowReadError(path, "FITS rows of " + std::to_string(header.Naxis1) + " samples are wider than the " +
                             std::to_string(limits.MaxRowSamples) + " samples this program reads");
  }

  FitsFrame frame;
  frame.OrigWidth = static_cast<int>(header.Naxis1);
  frame.OrigHeight = static_cast<int>(header.Naxis2);
  // The cut keeps the first h rows of the file and the first w samples of each row; a MaxDim below
  // 1 counts as 1.
  const int w = std::min(frame.OrigWidth, std::max(limits.MaxDim, 1));
  const int h = std::min(frame.OrigHeight, std::max(limits.MaxDim, 1));
  frame.Width = w;
  frame.Height = h;
  frame.Bitpix = static_cast<int>(bitpix);
  const bool floats = bitpix < 0;
  // Example: BITPIX 16 with BZERO 32768.4 and BSCALE 1 applies the rounded 32768, while BITPIX
  // -32, or a BSCALE of 2, applies 32768.4 as written.
  frame.Bzero = floats || header.Bscale != 1.0 ? header.ExactBzero : header.Bzero;
  frame.Bscale = header.Bscale;

  const size_t sampleBytes = static_cast<size_t>(bitpix < 0 ? -bitpix : bitpix) / 8;
  const size_t rowBytes = static_cast<size_t>(header.Naxis1) * sampleBytes;
  // Only the h rows that are kept must lie inside the file, so rows beyond a MaxDim cut may be
  // missing.
  if (!InBounds(header.DataOffset, static_cast<std::uint64_t>(rowBytes) * static_cast<std::uint64_t>(h), fileSize)) {
    ThrowReadError(path, "the file ends before its image data: " + std::to_string(h) + " rows of " +
                             std::to_string(rowBytes) + " bytes need " +
                             std::to_string(header.DataOffset + static_cast<std::uint64_t>(rowBytes) * h) +
                             " bytes, the file holds " + std::to_string(fileSize));
  }
  if (::fseeko(file, static_cast<off_t>(header.DataOffset), SEEK_SET) != 0) {
    ThrowReadError(path, std::strerror(errno));
  }

  frame.Samples.Allocate(w, h);
  // Each full file row of Naxis1 samples is read, even when only w of them are converted.
  std::vector<std::uint8_t> row(rowBytes);
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  const double bzero = frame.Bzero, bscale = header.Bscale;
  for (int k = 0; k < h; ++k) {
    if (std::fread(row.data(), 1, rowBytes, file) != rowBytes) {
      ThrowReadError(path, std::ferror(file) ? std::strerror(errno ? errno : EIO) : "the image data is truncated");
    }
    // File rows run bottom to top, so file row k lands at h - 1 - k; with h 3, the first row read
    // becomes row 2.
    float* out = frame.Samples.Row(h - 1 - k);
    const std::uint8_t* in = row.data();
    switch (bitpix) {
      case 8:
        ConvertRow(in, w, bscale, bzero, out, lo, hi, frame.Blanks,
                   [](const std::uint8_t* p, int x) { return static_cast<double>(p[x]); });
        break;
      case 16:
        ConvertRow(in, w, bscale, bzero, out, lo, hi, frame.Blanks, [](const std::uint8_t* p, int x) {
          return static_cast<double>(static_cast<std::int16_t>(Get16(p + 2 * x, true)));
        });
        break;
      case 32:
        ConvertRow(in, w, bscale, bzero, out, lo, hi, frame.Blanks, [](const std::uint8_t* p, int x) {
          return static_cast<double>(static_cast<std::int32_t>(Get32(p + 4 * x, true)));
        });
        break;
      case -32:
        ConvertRow(in, w, bscale, bzero, out, lo, hi, frame.Blanks, [](const std::uint8_t* p, int x) {
          return static_cast<double>(std::bit_cast<float>(Get32(p + 4 * x, true)));
        });
        break;
      default:  // -64
        ConvertRow(in, w, bscale, bzero, out, lo, hi, frame.Blanks, [](const std::uint8_t* p, int x) {
          const std::uint64_t bits = static_cast<std::uint64_t>(Get32(p + 8 * x, true)) << 32 | Get32(p + 8 * x + 4, true);
          return std::bit_cast<double>(bits);
        });
        break;
    }
  }
  // With no finite sample, lo stays at infinity and hi at minus infinity, so both are set to 0.
  if (!(lo <= hi)) lo = hi = 0;  // nothing but blanks
  if (floats && limits.MapFloats) {
    MapFloatsToWorkingRange(header, frame.Samples, lo, hi);
  } else if (frame.Blanks > 0) {
    // Blanks count as 0 where the values are kept.
    for (int y = 0; y < h; ++y) {
      float* row = frame.Samples.Row(y);
      for (int x = 0; x < w; ++x)
        if (std::isnan(row[x])) row[x] = 0.0f, lo = std::min(lo, 0.0), hi = std::max(hi, 0.0);
    }
  }
  frame.Min = lo;
  frame.Max = hi;
  frame.Description = std::to_string(bitpix) + "bits, lo:" + WholeText(lo) + " hi:" + WholeText(hi);

  frame.View.Allocate(w, h);
  // Example: lo 0 and hi 65535 give a scale of 255/65536, so 65535 shows as 255 and 128 as 0. The
  // + 1 keeps the divisor positive when lo equals hi.
  const double scale = 255.0 / (hi - lo + 1.0);
  for (int y = 0; y < h; ++y) {
    const float* in = frame.Samples.Row(y);
    std::uint8_t* out = frame.View.Row(y);
    for (int x = 0; x < w; ++x, out += 3) {
      const double g = RoundEven((in[x] - lo) * scale);
      const std::uint8_t grey = g > 254 ? 255 : g < 1 ? 0 : static_cast<std::uint8_t>(g);
      out[0] = out[1] = out[2] = grey;
    }
  }
  return frame;
}

}  // namespace

FitsHeader ReadFITSHeader(const std::string& path) {
  std::uint64_t size = 0;
  const File file = OpenRegular(path, size);
  return ReadHeader(path, file.get(), size);
}

FitsFrame ReadFITS(const std::string& path, const FitsLimits& limits) {
  std::uint64_t size = 0;
  const File file = OpenRegular(path, size);
  try {
    return Decode(path, file.get(), size, limits);
  } catch (const std::bad_alloc&) {
    ThrowReadError(path, "not enough memory for the image");
  }
}

std::string FitsChannelName(const std::string& path) {
  const std::filesystem::path name = std::filesystem::path(path).filename();
  const std::string stem = name.stem().string();
  // Takes the last two characters of the stem, or the whole stem when it is shorter, so
  // "m42_r.fits" gives "_R". Only ASCII letters change case.
  std::string t = stem.substr(stem.size() < 2 ? 0 : stem.size() - 2);
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::string lower = name.string();
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Each matching test overwrites t, so "sky.luminance.fits" gives "_L", and a name holding both
  // ".red" and ".blue" gives "_B".
  if (lower.find(".red") != std::string::npos) t = "_R";
  if (lower.find(".green") != std::string::npos) t = "_G";
  if (lower.find(".blue") != std::string::npos) t = "_B";
  if (lower.find(".luminance") != std::string::npos) t = "_L";
  return t;
}

bool IsFitsLuminanceName(const std::string& path) { return FitsChannelName(path) == "_L"; }

}  // namespace lumivane::codecs

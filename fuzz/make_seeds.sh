#!/usr/bin/env bash
# Writes the hand-made seed inputs of the fuzz targets into tests/fuzz/<name>/ (or the folder
# given): small files of every layout each reader takes, from a crop of the sample picture
# data/skimage_moon.png (FFmpeg's encoders for the image and video files) and from byte
# layouts written here (SER, FITS, TIFF and BMP variants FFmpeg does not write, the unpacker's
# layout inputs, point and settings files). Run from the repository root; needs ffmpeg and
# python3. Existing files of the same name are overwritten; regression inputs are kept.
# The camera RAW seeds (tests/fuzz/raw) are small DNGs of tests/support/dng_writer.hpp.
set -euo pipefail
out=${1:-tests/fuzz}
src=data/skimage_moon.png
[ -f "$src" ] || { echo "make_seeds.sh: run from the repository root ($src not found)" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "make_seeds.sh: ffmpeg is needed" >&2; exit 1; }
for t in ser dib avi fits bmp png tiff jpeg lap ini; do mkdir -p "$out/$t"; done

ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }
# One picture: a 16 x 12 crop (odd sizes where a layout pads its rows).
still() { ff -i "$src" -vf "crop=${W:-16}:${H:-12}:180:200${VF:+,$VF}" -frames:v 1 "$@"; }
# Three frames, the crop moving one pixel a frame.
clip() { ff -loop 1 -i "$src" -vf "crop=${W:-16}:${H:-12}:180+n:200${VF:+,$VF}" -r 5 -frames:v 3 "$@"; }

# --- images through FFmpeg
for f in bgr24 bgra rgb565le rgb555le rgb444le rgb8 bgr4_byte gray pal8 monob; do
  W=15 H=7 still -pix_fmt $f "$out/bmp/ffmpeg_$f.bmp"
done
for f in rgb24 rgba rgb48be rgba64be pal8 gray ya8 gray16be ya16be monob; do
  W=13 H=9 still -pix_fmt $f "$out/png/ffmpeg_$f.png"
done
W=13 H=9 still -pix_fmt rgb24 -pred paeth "$out/png/ffmpeg_rgb24_paeth.png"
for c in raw packbits lzw deflate; do
  for f in gray rgb24; do W=13 H=9 still -pix_fmt $f -compression_algo $c "$out/tiff/ffmpeg_${f}_$c.tif"; done
done
for f in gray16le rgb48le rgba pal8 monob monow; do W=13 H=9 still -pix_fmt $f "$out/tiff/ffmpeg_$f.tif"; done
for f in yuvj420p yuvj422p yuvj444p; do W=17 H=11 still -pix_fmt $f -q:v 5 "$out/jpeg/ffmpeg_$f.jpg"; done
for f in gray gray16be gbrp; do W=9 H=5 still -pix_fmt $f "$out/fits/ffmpeg_$f.fits"; done

# --- videos through FFmpeg (stored samples and decoded streams)
clip -c:v rawvideo -pix_fmt bgr24 "$out/avi/ffmpeg_bgr24.avi"
clip -c:v rawvideo -pix_fmt bgra "$out/avi/ffmpeg_bgra.avi"
clip -c:v rawvideo -pix_fmt pal8 "$out/avi/ffmpeg_pal8.avi"
clip -c:v rawvideo -pix_fmt gray -vtag Y800 "$out/avi/ffmpeg_y800.avi"
W=15 H=7 clip -c:v rawvideo -pix_fmt bgr24 "$out/avi/ffmpeg_bgr24_odd.avi"
clip -c:v mjpeg -q:v 8 "$out/avi/ffmpeg_mjpeg.avi"
clip -c:v mpeg4 -g 2 -q:v 8 "$out/avi/ffmpeg_mpeg4.avi"
clip -c:v mpeg1video -r 25 -q:v 8 -f mpeg "$out/avi/ffmpeg_mpeg1.mpg"

python3 - "$out" <<'PY'
import struct, sys, zlib
out = sys.argv[1]

def put(path, data):
    with open(f"{out}/{path}", "wb") as f:
        f.write(data)

# A small picture of 8-bit values (a slanted gradient) for the hand-made layouts.
def grey(w, h, x0=0):
    return bytes(((x + x0) * 37 + y * 11) & 0xFF for y in range(h) for x in range(w))

# --- SER: 178-byte header, frames, an optional trailer of 8-byte time stamps
def ser(w, h, depth, frames, colour=0, little=0, announced=None, trailer=False, file_id=b"LUCAM-RECORDER"):
    head = file_id.ljust(14, b"\0")[:14]
    head += struct.pack("<iiiiiii", 0, colour, little, w, h, depth, frames if announced is None else announced)
    head += b"observer".ljust(40, b"\0") + b"camera".ljust(40, b"\0") + b"scope".ljust(40, b"\0")
    head += struct.pack("<qq", 0, 0)
    assert len(head) == 178
    body = b""
    for n in range(frames):
        g = grey(w, h, n)
        if depth == 8:
            body += g
        else:
            body += b"".join(struct.pack("<H" if little == 0 else ">H", v << (depth - 8)) for v in g)
    if trailer:
        body += b"".join(struct.pack("<q", 638000000000000000 + n) for n in range(frames))
    return head + body

put("ser/mono8_3frames.ser", ser(8, 6, 8, 3, trailer=True))
put("ser/mono16_2frames.ser", ser(7, 5, 16, 2))
put("ser/mono12_swapped.ser", ser(5, 4, 12, 2, little=1))
put("ser/bayer_rggb8.ser", ser(6, 4, 8, 2, colour=8))
put("ser/one_pixel.ser", ser(1, 1, 8, 1))
put("ser/announces_more.ser", ser(4, 3, 8, 2, announced=9))
put("ser/indi_id.ser", ser(4, 3, 16, 1, file_id=b"INDI-RECORDER"))

# --- the unpacker: 8 layout bytes (see fuzz/dib_fuzz.cpp), then the sample
def dib(w, h, count_index, flags, operand, sample):
    return struct.pack("<HHBBH", w - 1, h - 1, count_index, flags, operand) + sample

for i, bits in enumerate([8, 12, 16, 24, 32, 48]):
    w, h = 5, 3
    row = (w * bits + 7) // 8
    padded = (row + 3) // 4 * 4
    put(f"dib/padded_{bits}.bin", dib(w, h, i, 2, 0, grey(padded * h, 1)))
    put(f"dib/unpadded_topdown_{bits}.bin", dib(w, h, i, 3, 0, grey(row * h, 1)))
put("dib/palette_8.bin", dib(16, 64, 0, 4, 0, bytes(range(256)) * 4))
put("dib/fixed_stride_16.bin", dib(3, 2, 2, 2 | 16, 8, grey(16, 1)))
put("dib/unknown_count.bin", dib(2, 2, 250, 2, 0, grey(16, 1)))

# --- FITS: 80-byte cards in 2880-byte blocks, big-endian data
def fits(cards, data=b""):
    text = b"".join(c.ljust(80).encode() for c in cards + ["END"])
    text += b" " * (-len(text) % 2880)
    return text + data + b"\0" * (-len(data) % 2880)

def card(key, value):
    return f"{key:<8}= {value:>20}"

def image(bitpix, w, h, pack, extra=()):
    cards = [card("SIMPLE", "T"), card("BITPIX", bitpix), card("NAXIS", 2),
             card("NAXIS1", w), card("NAXIS2", h)] + list(extra)
    g = grey(w, h)
    return fits(cards, b"".join(struct.pack(pack, v) for v in g))

put("fits/bitpix8.fits", image(8, 6, 4, ">B"))
put("fits/bitpix16_bzero.fits", image(16, 6, 4, ">h", [card("BZERO", 32768)]))
put("fits/bitpix32.fits", image(32, 5, 3, ">i", [card("BZERO", "-1.5")]))
put("fits/bitpix-32.fits", fits([card("SIMPLE", "T"), card("BITPIX", -32), card("NAXIS", 2),
                                  card("NAXIS1", 3), card("NAXIS2", 2)],
                                 struct.pack(">6f", 0.5, 1.5, -2.0, float("nan"), float("inf"), 1e30)))
put("fits/bitpix-64.fits", image(-64, 2, 2, ">d"))
put("fits/cube3.fits", fits([card("SIMPLE", "T"), card("BITPIX", 8), card("NAXIS", 3), card("NAXIS1", 3),
                             card("NAXIS2", 2), card("NAXIS3", 2)], grey(12, 1)))
put("fits/header_only.fits", fits([card("SIMPLE", "T"), card("BITPIX", 16), card("NAXIS", 0)]))

# --- TIFF: big-endian with predictor 2, a palette, 4-bit grey
def tiff(big, w, h, entries, data):
    e = ">" if big else "<"
    order = b"MM" if big else b"II"
    n = len(entries)
    ifd_at = 8 + len(data) + (len(data) & 1)
    extra_at = ifd_at + 2 + 12 * n + 4
    ifd, extra = b"", b""
    for tag, typ, values in sorted(entries):
        size = {3: 2, 4: 4}[typ]
        raw = b"".join(struct.pack(e + ("H" if typ == 3 else "I"), v) for v in values)
        if len(raw) <= 4:
            field = raw.ljust(4, b"\0")
        else:
            field = struct.pack(e + "I", extra_at + len(extra))
            extra += raw
        ifd += struct.pack(e + "HHI", tag, typ, len(values)) + field
    head = order + struct.pack(e + "HI", 42, ifd_at)
    return head + data + b"\0" * (len(data) & 1) + struct.pack(e + "H", n) + ifd + b"\0\0\0\0" + extra

def strip_tags(w, h, bits, photometric, spp, count, extra=()):
    return [(256, 3, [w]), (257, 3, [h]), (258, 3, [bits] * spp), (259, 3, [1]), (262, 3, [photometric]),
            (273, 4, [8]), (277, 3, [spp]), (278, 3, [h]), (279, 4, [count])] + list(extra)

g = grey(6, 4)
diff = bytearray()
for y in range(4):
    row = g[y * 6:(y + 1) * 6]
    diff += bytes([row[0]] + [(row[x] - row[x - 1]) & 0xFF for x in range(1, 6)])
put("tiff/be_grey8_predictor.tif", tiff(True, 6, 4, strip_tags(6, 4, 8, 1, 1, len(diff), [(317, 3, [2])]), bytes(diff)))
put("tiff/be_grey16.tif", tiff(True, 3, 2, strip_tags(3, 2, 16, 1, 1, 12), b"".join(struct.pack(">H", v * 257) for v in grey(3, 2))))
palette = [i * 257 for i in range(16)] + [(15 - i) * 4369 for i in range(16)] + [i * 4369 for i in range(16)]
put("tiff/palette4.tif", tiff(False, 4, 2, strip_tags(4, 2, 4, 3, 1, 4, [(320, 3, palette * 16)]), bytes([0x01, 0x23, 0x45, 0x67])))
put("tiff/whiteiszero16.tif", tiff(False, 2, 2, strip_tags(2, 2, 16, 0, 1, 8), struct.pack("<4H", 0, 100, 65535, 4000)))

# --- BMP: core header, top-down rows, bit fields, RLE (refused)
def bmp(info, palette, pixels):
    off = 14 + len(info) + len(palette)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + palette + pixels

grey_table = b"".join(bytes([i, i, i, 0]) for i in range(256))
put("bmp/core_header_8.bmp", bmp(struct.pack("<IHHHH", 12, 4, 2, 1, 8), b"".join(bytes([i, i, i]) for i in range(256)), grey(4, 2)))
put("bmp/topdown_24.bmp", bmp(struct.pack("<IiiHHIIiiII", 40, 3, -2, 1, 24, 0, 0, 0, 0, 0, 0), b"", grey(12, 2)))
put("bmp/bitfields_32.bmp", bmp(struct.pack("<IiiHHIIiiIIIIII", 56, 2, 2, 1, 32, 3, 0, 0, 0, 0, 0, 0xFF0000, 0xFF00, 0xFF, 0), b"", grey(16, 1)))
put("bmp/bitfields_16.bmp", bmp(struct.pack("<IiiHHIIiiIIIIII", 56, 2, 2, 1, 16, 3, 0, 0, 0, 0, 0, 0xF800, 0x7E0, 0x1F, 0), b"", grey(8, 1)))
put("bmp/rle8.bmp", bmp(struct.pack("<IiiHHIIiiII", 40, 4, 1, 1, 8, 1, 4, 0, 0, 256, 0), grey_table, bytes([4, 7, 0, 1])))

# --- point files and settings files
put("lap/three_points.LAP", b"[Frame]\r\nNumber=12\r\n\r\n[Points]\r\nNumber=4\r\nX1=10\r\nY1=20\r\nX2=639\r\nY2=480\r\nX3=-1\r\nY3=5\r\n")
put("lap/outside_and_junk.LAP", b"[frame]\nnumber= 7 \n[POINTS]\nNUMBER=99999999999\nX1=700\nY1=10\nX2=1\nY2=x\nX5=3\nY5=2\n")
put("lap/empty.LAP", b"")
put("ini/settings.ini", b"\xef\xbb\xbf; written by hand\n[Input]\nPath=/tmp/a.ser\nFrames=100\n\n[Align]\nPoints=25\nSize = 64 \n# comment\n[align]\nsize=32\n")
put("ini/no_section.ini", b"key=value\n=empty key\nno equals sign\n[unclosed\n[ ]\nx=1\r\n")
PY
echo "seeds written to $out"

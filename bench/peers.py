#!/usr/bin/env python3
"""Runs lumivane-cli and an open peer program, PlanetarySystemStacker (Debian package
planetary-system-stacker, run as a separate headless program), on the same simulator
recordings and prints one table with both side by side: wall time and peak memory of the
whole run, and PSNR/SSIM of each stack against the simulator's undistorted reference
(lumivane-compare). Ours is `process` (points, align, limit, stack, sharpen, save) with our
stack's quality from a `stack` run beside it, once with the design's defaults (the best 80 %
of the frames) and once with the shipped quality preset (`--preset quality`: the best 10 %,
bicubic sub-pixel samples, its own milder sharpening); the peer stacks the best 10 % of the frames (`-s 10`, the same
share as the preset) and writes a 16-bit TIFF. The table is also written as JSON to
BUILD/bench/peers.json."""
import json
import os
import shutil
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import table  # noqa: E402  (the recordings, the CLI runs and the comparison of make bench)

PEER = "PlanetarySystemStacker"
# The end-to-end recordings of make bench, and a raw colour one (RGGB mosaic: both
# programs debayer it themselves).
RECORDINGS = table.END_TO_END + [{"frames": 200, "size": (464, 464), "render": ["--bayer", "RGGB"]}]


def timed(cmd, what, cwd=None):
    """Wall seconds and peak memory (MB) of one run."""
    start = time.monotonic()
    if cwd:
        here = os.getcwd()
        os.chdir(cwd)
    try:
        _, peak = table.run(cmd, what)
    finally:
        if cwd:
            os.chdir(here)
    return time.monotonic() - start, peak


def compare(build, image, reference):
    text, _ = table.run([build / "tools" / "simulate" / "lumivane-compare", "--json", "--crop", table.CROP, image, reference],
                        f"comparing {image.name}")
    return json.loads(text)


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release").resolve()
    peer = shutil.which(PEER)
    if not peer:
        sys.exit(f"{PEER} is not installed: make bench-peers installs the Debian package planetary-system-stacker")
    (build / "bench").mkdir(parents=True, exist_ok=True)
    rows = []
    with tempfile.TemporaryDirectory(prefix="lumivane-peers-") as t:
        tmp = Path(t)
        for r in RECORDINGS:
            rec, _, reference = table.recording(build, r["frames"], r["size"], r.get("render", ()))
            sets, _ = table.placement(build, rec, tmp)
            ours = {}
            for variant, preset in (("default", []), ("quality", ["--preset", "quality"])):
                out = tmp / f"ours-{variant}.png"
                base = table.cli_base(build, tmp) + preset + ["--yes"] + sets
                # The defaults sharpen with the bench's layer weights; the preset with its own.
                sharpen = table.SHARPEN if not preset else []
                wall, peak = timed(base + sharpen + ["process", rec, "-o", out], f"processing {rec.name} ({variant})")
                stack_png = tmp / f"ours-{variant}-stack.png"
                table.run(base + ["stack", rec, "-o", stack_png], f"stacking {rec.name} ({variant})")
                ours[variant] = {"seconds": wall, "peak_mb": peak, "stack": compare(build, stack_png, reference),
                                 "sharpened": compare(build, out, reference)}
            # The peer writes its result beside its input: give it a folder of its own.
            folder = tmp / "peer"
            folder.mkdir(exist_ok=True)
            link = folder / rec.name
            if link.exists():
                link.unlink()
            link.symlink_to(rec)
            pwall, ppeak = timed([peer, link.name, "--out_format", "tiff", "-s", "10"], f"{PEER} on {rec.name}", cwd=folder)
            result = folder / (rec.stem + "_pss.tiff")
            theirs = compare(build, result, reference)
            rows.append({"recording": rec.name, "frames": r["frames"], "size": list(r["size"]),
                         "colour": "render" in r,
                         "peer_seconds": pwall, "peer_peak_mb": ppeak,
                         "peer_stack": {"psnr": theirs["psnr"], "ssim": theirs["ssim"]},
                         "ours": {v: {"seconds": o["seconds"], "peak_mb": o["peak_mb"],
                                      "stack": {"psnr": o["stack"]["psnr"], "ssim": o["stack"]["ssim"]},
                                      "sharpened": {"psnr": o["sharpened"]["psnr"], "ssim": o["sharpened"]["ssim"]}}
                                  for v, o in ours.items()}})
            for f in folder.iterdir():
                f.unlink()
    heads = ["recording", "run", "frames stacked", "wall s (ratio to peer)", "peak MB (ratio to peer)",
             "stack PSNR/SSIM", "sharpened PSNR/SSIM"]
    cells = []
    for r in rows:
        name = f"{r['frames']} x {r['size'][0]}x{r['size'][1]}" + (" RGGB" if r["colour"] else "")
        for v, share in (("default", "best 80 %"), ("quality", "best 10 %")):
            o = r["ours"][v]
            cells.append([name, f"ours, {v}", share,
                          f"{o['seconds']:.1f} ({o['seconds'] / r['peer_seconds']:.2f})",
                          f"{o['peak_mb']:.0f} ({o['peak_mb'] / r['peer_peak_mb']:.2f})",
                          f"{o['stack']['psnr']:.2f} / {o['stack']['ssim']:.4f}",
                          f"{o['sharpened']['psnr']:.2f} / {o['sharpened']['ssim']:.4f}"])
        cells.append([name, "peer", "best 10 %", f"{r['peer_seconds']:.1f}", f"{r['peer_peak_mb']:.0f}",
                      f"{r['peer_stack']['psnr']:.2f} / {r['peer_stack']['ssim']:.4f}", "-"])
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(heads)]
    print("  ".join(h.ljust(w) for h, w in zip(heads, widths)))
    print("-" * (sum(widths) + 2 * (len(widths) - 1)))
    for c in cells:
        print("  ".join(v.ljust(w) for v, w in zip(c, widths)))
    print(f"\nours: lumivane-cli [--preset quality] process ({table.ALIGN_JOBS} jobs, {table.ALIGN_POINTS} points, default "
          f"sharpening {' '.join(table.SHARPEN[1::2])}, the preset's own from wavelet-quality.ini); peer: {PEER} FILE.ser --out_format tiff -s 10. Quality against the "
          f"simulator's undistorted reference after the best global shift, {table.CROP} px crop.")
    out = build / "bench" / "peers.json"
    table.write_atomically(out, json.dumps({"rows": rows}, indent=1))
    print(f"table written to {out}")


if __name__ == "__main__":
    main()

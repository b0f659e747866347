#!/usr/bin/env python3
"""Runs every benchmark of a build and prints one table: what was measured, on what input,
the figure, the time of one run and the peak memory of the process that ran it; writes the
same rows as JSON to BUILD/bench/results.json.

Three kinds of row share the table. Kernels are the Google Benchmark programs of
lumivane_bench, each run in a process of its own so that its peak memory is its own. Stages
are whole runs of lumivane-cli on recordings of the seeing simulator, which are rendered
into BUILD/bench once, with their truth and undistorted reference, and kept (rendering takes
a while); delete them to render again. Quality rows give PSNR and SSIM (lumivane-compare)
of the stack, and of the sharpest frame of the recording for comparison, against that
reference."""
import csv
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parent.parent
MOON = REPO / "data" / "skimage_moon.png"

# The alignment runs: the points used, the jobs, and the placement distance taken when the
# default one puts fewer points than that on frame 0.
ALIGN_POINTS = 200
ALIGN_JOBS = 2
CLOSER_DIST = 20

# Pixels lumivane-compare leaves out at every border besides the shift (its default).
CROP = 16

# The recordings the stages run on: frames, the frame size (None: the image's own 512 x 512),
# all 8-bit mono SER of seed 1.
RECORDINGS = [
    {"frames": 1000, "size": (640, 480)},
    {"frames": 200, "size": None},
]

# The end-to-end runs (process: open, points, align, limit, stack, sharpen, save) and the
# sharpening they use; the same recordings serve the side-by-side comparison (peers.py).
END_TO_END = [
    {"frames": 1000, "size": (976, 976)},
    {"frames": 200, "size": (464, 464)},
]
SHARPEN = ["--set", "Layer1Slider=60", "--set", "Layer2slider=40", "--set", "Layer3slider=20"]

# Stacks of the first recording's kind in other forms, each beside the default stack: how
# they sample (the --set options), and recordings of other depths and colour (simulator
# options; a raw Bayer recording is stacked debayered, in colour).
STACK_VARIANTS = [
    {"what": "sub-pixel sampling", "sets": ["--set", "SubpixelStack=1"], "render": []},
    {"what": "sub-pixel sampling, bicubic", "sets": ["--set", "SubpixelStack=1", "--set", "SubpixelInterpolation=1"],
     "render": []},
    {"what": "43 x 43 alignment windows", "sets": ["--set", "BlockScan1=20", "--set", "MultiScaleSearcharea=20"],
     "render": []},
    {"what": "16-bit", "sets": [], "render": ["--bits", "16"]},
    {"what": "colour (RGGB debayered)", "sets": ["--set", "Avidebay=1"], "render": ["--bayer", "RGGB"]},
    {"what": "16-bit colour (RGGB debayered at full depth)", "sets": ["--set", "Avidebay=1", "--set", "DebayerFullDepth=1"],
     "render": ["--bits", "16", "--bayer", "RGGB"]},
]


def run(cmd, what):
    """Runs cmd to its end and returns its stdout and its peak resident memory in MB, taken
    from the rusage of that one child (os.wait4), so that earlier children do not count."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = subprocess.Popen([str(c) for c in cmd], stdout=out, stderr=err)
        try:
            _, status, usage = os.wait4(proc.pid, 0)
        except BaseException:
            proc.kill()
            proc.wait()
            raise
        proc.returncode = os.waitstatus_to_exitcode(status)
        out.seek(0)
        err.seek(0)
        text, errors = out.read().decode(errors="replace"), err.read().decode(errors="replace")
    if proc.returncode != 0:
        sys.exit(f"{what} failed (exit {proc.returncode}): {' '.join(str(c) for c in cmd)}\n{errors}")
    return text, usage.ru_maxrss / 1024.0


def write_atomically(path, text):
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_text(text)
    os.replace(tmp, path)


def kernel_figure(b):
    label = b.get("label", "")
    unit = label.rsplit("; ", 1)[1] if "; " in label else "items"
    if "items_per_second" in b:
        return f"{b['items_per_second']:,.0f} {unit}/s", b["items_per_second"], f"{unit}/s"
    if "bytes_per_second" in b:
        mb = b["bytes_per_second"] / 1e6
        return f"{mb:,.0f} MB/s", mb, "MB/s"
    return f"{b['real_time']:.3g} {b['time_unit']}", b["real_time"], b["time_unit"]


SECONDS_PER = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def duration(seconds):
    """Three significant figures in the unit that puts them before the point: 940 us, 1.57 ms."""
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            break
    else:
        unit, scale = "ns", 1e-9
    v = seconds / scale
    return f"{v:.{2 if v < 10 else 1 if v < 100 else 0}f} {unit}"


def kernel_rows(build, extra, tmp):
    program = build / "bench" / "lumivane_bench"
    names, _ = run([program, "--benchmark_list_tests"] + extra, "listing the benchmarks")
    rows, context = [], {}
    for name in names.split():
        out = tmp / "kernel.json"
        _, peak = run([program, "--benchmark_min_time=0.2", f"--benchmark_out={out}", "--benchmark_out_format=json"]
                      + extra + [f"--benchmark_filter=^{re.escape(name)}$"], name)
        data = json.loads(out.read_text())
        context = data["context"]
        for b in data["benchmarks"]:
            text, value, unit = kernel_figure(b)
            label = b.get("label", "")
            rows.append({"kind": "kernel", "benchmark": b["name"],
                         "input": label.rsplit("; ", 1)[0] if "; " in label else label,
                         "figure": text, "value": value, "unit": unit,
                         "time": duration(b["real_time"] * SECONDS_PER[b["time_unit"]]),
                         "seconds": b["real_time"] * SECONDS_PER[b["time_unit"]],
                         "peak_memory_mb": peak})
    return rows, context


def recording(build, frames, size, render=()):
    """The simulator's recording of the moon with its truth (CSV) and its undistorted
    reference (16-bit PNG), rendered when one of them is not there (or is older than the
    image); the simulator writes each through a temporary file, so a file that is there is
    whole. `render` holds further simulator options (depth, Bayer pattern). Returns the three
    paths."""
    shape = f"{size[0]}x{size[1]}" if size else "512x512"
    options = dict(zip(render[::2], render[1::2]))
    kind = f"{options.get('--bits', 8)}bit" + (f"-{options['--bayer'].lower()}" if "--bayer" in options else "")
    stem = f"moon-{shape}-{frames}f-seed1-{kind}"
    rec = build / "bench" / f"{stem}.ser"
    truth = build / "bench" / f"{stem}-truth.csv"
    reference = build / "bench" / f"{stem}-reference.png"
    if all(p.exists() and p.stat().st_mtime >= MOON.stat().st_mtime for p in (rec, truth, reference)):
        return rec, truth, reference
    print(f"rendering {rec} ({frames} frames of {shape}, with its truth and reference; kept for later runs) ...",
          file=sys.stderr, flush=True)
    cmd = [build / "tools" / "simulate" / "lumivane-simulate", MOON, "-o", rec,
           "--frames", frames, "--seed", 1, "--truth", truth, "--reference", reference] + list(render)
    if "--bits" not in options:
        cmd += ["--bits", 8]
    if size:
        cmd += ["--size", shape]
    text, _ = run(cmd, "rendering " + rec.name)
    print(text.strip(), file=sys.stderr, flush=True)
    return rec, truth, reference


def cli_base(build, tmp):
    """lumivane-cli in an empty working folder: no settings file of the current folder changes
    the run."""
    appdir = tmp / "appdir"
    appdir.mkdir(exist_ok=True)
    return [build / "src" / "cli" / "lumivane-cli", "--quiet", "--appdir", appdir, "--cores", ALIGN_JOBS]


def placement(build, rec, tmp):
    """The --set options of the runs on rec (the points used, and Dist when the default
    placement puts too few on frame 0) and the default's count."""
    placed, _ = run(cli_base(build, tmp) + ["--json", "points", rec, "-o", tmp / "default.lap"],
                    "placing points on " + rec.name)
    default_points = json.loads(placed)["points"]
    tmp.joinpath("default.lap").unlink()
    sets = ["--set", f"NoAlignpoints={ALIGN_POINTS}"]
    if default_points < ALIGN_POINTS:
        sets += ["--set", f"Dist={CLOSER_DIST}"]
    return sets, default_points


def points_text(report, default_points):
    what = f"{report['points']} points"
    if default_points < ALIGN_POINTS:
        what += f" (Dist {CLOSER_DIST}; the default placed {default_points})"
    return what


def align_row(build, rec, sets, default_points, tmp):
    report_path = tmp / "align.json"
    _, peak = run(cli_base(build, tmp) + sets + ["--report", report_path, "align", rec], "aligning " + rec.name)
    report = json.loads(report_path.read_text())
    seconds = report["timings"]["align"]
    fps = report["aligned_frames"] / seconds
    what = f"{report['frames']} frames {report['width']}x{report['height']} 8-bit, {points_text(report, default_points)}"
    return {"kind": "stage", "benchmark": "align (whole stage)", "input": f"{what}, {ALIGN_JOBS} jobs",
            "figure": f"{fps:,.1f} frames/s (alignment {report['timings']['align']:.2f} s)", "value": fps, "unit": "frames/s",
            "time": duration(seconds), "seconds": seconds, "peak_memory_mb": peak,
            "recording": str(rec), "aligned_frames": report["aligned_frames"], "points": report["points"],
            "replaced_points": report.get("replaced_points", 0)}


def kept_image(build, rec, what):
    """Where a picture of a run on rec is kept beside the recording (for looking at), and the
    temporary name it is written under first (the extension picks the format, so it stays)."""
    path = build / "bench" / f"{rec.stem}-{what}.png"
    return path, path.with_name(f"{rec.stem}-{what}.tmp.png")


def stack_row(build, rec, sets, default_points, tmp, variant=None):
    """Open, place, align, limit and stack in one run; the figure is the stage's frames
    stacked a second. Returns the row and the stack image (kept beside the recording)."""
    report_path = tmp / "stack.json"
    image, partial = kept_image(build, rec, "stack" + ("-" + re.sub(r"[^a-z0-9]+", "-", variant["what"]) if variant else ""))
    if variant:
        sets = sets + variant["sets"]
    _, peak = run(cli_base(build, tmp) + ["--yes"] + sets + ["--report", report_path, "stack", rec, "-o", partial],
                  "stacking " + rec.name)
    os.replace(partial, image)
    report = json.loads(report_path.read_text())
    seconds = report["timings"]["stack"]
    fps = report["stacked_frames"] / seconds
    depth = "8-bit" if not variant else variant["what"] if variant["render"] else f"8-bit, {variant['what']}"
    what = (f"{report['stacked_frames']} of {report['frames']} frames {report['width']}x{report['height']} {depth}, "
            f"{points_text(report, default_points)}")
    row = {"kind": "stage", "benchmark": "stack (whole stage)", "input": f"{what}, {ALIGN_JOBS} jobs",
           "figure": f"{fps:,.1f} frames/s (alignment {report['timings']['align']:.2f} s)", "value": fps, "unit": "frames/s",
           "time": duration(seconds), "seconds": seconds, "peak_memory_mb": peak,
           "recording": str(rec), "stack_image": str(image), "frames": report["frames"],
           "stacked_frames": report["stacked_frames"], "points": report["points"], "timings": report["timings"]}
    return row, report


def sharpest_frame(truth):
    """The frame of the least blur of the truth file, and that blur (sigma, pixels)."""
    with open(truth, newline="") as f:
        rows = list(csv.DictReader(f))
    best = min(rows, key=lambda r: float(r["blur_sigma"]))
    return int(best["frame"]), float(best["blur_sigma"])


def quality_row(build, name, image, reference, what):
    """PSNR and SSIM of image against the reference, after the best global shift, over the
    area both show (lumivane-compare)."""
    text, _ = run([build / "tools" / "simulate" / "lumivane-compare", "--json", "--crop", CROP, image, reference],
                  f"comparing {image.name} with {reference.name}")
    c = json.loads(text)
    psnr = c["psnr"]
    shown = "inf" if psnr is None else f"{psnr:.2f}"
    return {"kind": "quality", "benchmark": name,
            "input": f"{what}; {c['width']}x{c['height']} compared, shift {c['shift_x']:+.2f},{c['shift_y']:+.2f} px",
            "figure": f"PSNR {shown} dB, SSIM {c['ssim']:.4f}", "value": psnr, "unit": "dB",
            "time": "-", "seconds": None, "peak_memory_mb": None,
            "image": str(image), "reference": str(reference), "psnr": psnr, "ssim": c["ssim"],
            "shift_x": c["shift_x"], "shift_y": c["shift_y"], "gain": c["gain"], "offset": c["offset"]}


def stage_rows(build, rec, truth, reference, tmp):
    """The align and stack runs of one recording, the stack's quality, and the quality of the
    recording's sharpest frame beside it."""
    sets, default_points = placement(build, rec, tmp)
    rows = [align_row(build, rec, sets, default_points, tmp)]
    stack, report = stack_row(build, rec, sets, default_points, tmp)
    rows.append(stack)
    rows.append(quality_row(build, "stack quality", Path(stack["stack_image"]), reference,
                            f"stack of {report['stacked_frames']} of {report['frames']} frames vs reference"))
    index, sigma = sharpest_frame(truth)
    image, partial = kept_image(build, rec, f"frame{index}")
    run(cli_base(build, tmp) + ["frame", rec, "--index", index, "-o", partial], f"reading frame {index} of {rec.name}")
    os.replace(partial, image)
    rows.append(quality_row(build, "best frame quality", image, reference,
                            f"frame {index} of {report['frames']} (least blur, sigma {sigma:.2f} px) vs reference"))
    return rows


def variant_rows(build, first, tmp):
    """The stack of each variant of the first recording's kind, with its quality."""
    rows = []
    for v in STACK_VARIANTS:
        rec, _, reference = recording(build, first["frames"], first["size"], v["render"]) if v["render"] else first["paths"]
        sets, default_points = placement(build, rec, tmp)
        stack, report = stack_row(build, rec, sets, default_points, tmp, v)
        rows.append(stack)
        rows.append(quality_row(build, f"stack quality ({v['what']})", Path(stack["stack_image"]), reference,
                                f"stack of {report['stacked_frames']} of {report['frames']} frames vs reference"))
    return rows


def end_to_end_rows(build, rec, truth, reference, tmp):
    """process on rec: the wall time and peak memory of the whole run, its stage timings,
    and the quality of the sharpened result and of the stack (a stack run beside it)."""
    import time
    sets, default_points = placement(build, rec, tmp)
    report_path = tmp / "process.json"
    image, partial = kept_image(build, rec, "sharp")
    start = time.monotonic()
    _, peak = run(cli_base(build, tmp) + ["--yes"] + sets + SHARPEN + ["--report", report_path, "process", rec, "-o", partial],
                  "processing " + rec.name)
    wall = time.monotonic() - start
    os.replace(partial, image)
    report = json.loads(report_path.read_text())
    stages = ", ".join(f"{k} {v:.2f}" for k, v in report["timings"].items())
    what = (f"{report['frames']} frames {report['width']}x{report['height']} 8-bit SER, {points_text(report, default_points)}, "
            f"{ALIGN_JOBS} jobs; seconds: {stages}")
    rows = [{"kind": "stage", "benchmark": "process (end to end)", "input": what,
             "figure": f"{wall:.2f} s wall", "value": wall, "unit": "s", "time": duration(wall), "seconds": wall,
             "peak_memory_mb": peak, "recording": str(rec), "image": str(image), "timings": report["timings"]}]
    stack, sreport = stack_row(build, rec, sets, default_points, tmp)
    rows.append(quality_row(build, "sharpened quality (end to end)", image, reference,
                            f"process result of {sreport['stacked_frames']} of {report['frames']} frames vs reference"))
    rows.append(quality_row(build, "stack quality (end to end)", Path(stack["stack_image"]), reference,
                            f"stack of {sreport['stacked_frames']} of {report['frames']} frames vs reference"))
    return rows


def export_row(build, rec, tmp):
    """export on rec: the registered SER written in one run beside the alignment; the figure
    is the export's frame rate and its share of the alignment stage's frame rate."""
    sets, default_points = placement(build, rec, tmp)
    report_path = tmp / "export.json"
    out = tmp / "registered.ser"
    _, peak = run(cli_base(build, tmp) + ["--yes"] + sets + ["--report", report_path, "export", rec, "-o", out],
                  "exporting " + rec.name)
    report = json.loads(report_path.read_text())
    seconds, align = report["timings"]["export"], report["timings"]["align"]
    fps, align_fps = report["written_frames"] / seconds, report["frames"] / align
    out.unlink()
    what = (f"{report['written_frames']} of {report['frames']} frames {rec.stem}, registered SER "
            f"(alignment {align_fps:,.1f} frames/s in the same run)")
    return {"kind": "stage", "benchmark": "export (registered SER)", "input": what,
            "figure": f"{fps:,.1f} frames/s, {fps / align_fps:.1f}x the alignment's", "value": fps, "unit": "frames/s",
            "time": duration(seconds), "seconds": seconds, "peak_memory_mb": peak, "recording": str(rec)}


def batch_rows(build, tmp):
    """Ten small recordings: process on each, one batch run of the same chain, and the batch
    with two recordings side by side; the figure is each run's wall time."""
    import time
    recs = []
    for seed in range(1, 11):
        rec = build / "bench" / f"batch-320x320-100f-seed{seed}-8bit.ser"
        if not rec.exists():
            run([build / "tools" / "simulate" / "lumivane-simulate", MOON, "-o", rec, "--frames", 100, "--seed", seed,
                 "--bits", 8, "--size", "320x320"], "rendering " + rec.name)
        recs.append(rec)
    macro = tmp / "batch-macro.txt"
    macro.write_text("Estimate-a\nAlign-a\nLimit0-a\nStack0-a\nWavelet-a\nSaveWavelet-W_\n")
    out = tmp / "batch-out"
    out.mkdir(exist_ok=True)
    links = []
    for rec in recs:
        link = out / rec.name
        if not link.exists():
            link.symlink_to(rec.resolve())
        links.append(link)
    base = cli_base(build, tmp) + ["--yes"] + SHARPEN
    rows, what = [], f"10 recordings of 100 frames 320x320 8-bit SER, {ALIGN_JOBS} cores"
    timed = []
    start = time.monotonic()
    peak = 0.0
    for link in links:
        _, p = run(base + ["process", link, "-o", out / f"p-{link.stem}.png"], "processing " + link.name)
        peak = max(peak, p)
    timed.append(("process on each (sum)", time.monotonic() - start, peak))
    for jobs in (1, 2):
        start = time.monotonic()
        _, p = run(base + ["batch", "--jobs", jobs, "--macro", macro] + links, "batch")
        timed.append((f"batch --jobs {jobs}", time.monotonic() - start, p))
    first = timed[0][1]
    for name, seconds, p in timed:
        rows.append({"kind": "stage", "benchmark": name, "input": what,
                     "figure": f"{seconds:.2f} s wall ({seconds / first:.2f} of process on each)", "value": seconds,
                     "unit": "s", "time": duration(seconds), "seconds": seconds, "peak_memory_mb": p})
    return rows


def main():
    build = Path(sys.argv[1] if len(sys.argv) > 1 else "build/release")
    extra = sys.argv[2:]
    (build / "bench").mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="lumivane-bench-") as t:
        tmp = Path(t)
        recordings = [recording(build, r["frames"], r["size"]) for r in RECORDINGS]
        rows, context = kernel_rows(build, extra, tmp)
        for i, (rec, truth, reference) in enumerate(recordings):
            rows += stage_rows(build, rec, truth, reference, tmp)
            if i == 0:
                rows += variant_rows(build, dict(RECORDINGS[0], paths=(rec, truth, reference)), tmp)
        for i, r in enumerate(END_TO_END):
            rec = recording(build, r["frames"], r["size"])
            rows += end_to_end_rows(build, *rec, tmp)
            if i == 0:
                rows.append(export_row(build, rec[0], tmp))
        rows += batch_rows(build, tmp)

    heads = ("benchmark", "input", "figure", "time", "peak memory")
    memory = lambda r: "-" if r["peak_memory_mb"] is None else f"{r['peak_memory_mb']:,.0f} MB"
    cells = [(r["benchmark"], r["input"], r["figure"], r["time"], memory(r)) for r in rows]
    widths = [max(len(h), *(len(c[i]) for c in cells)) for i, h in enumerate(heads)]
    line = lambda c: "  ".join(f"{v:<{w}}" if i < 3 else f"{v:>{w}}" for i, (v, w) in enumerate(zip(c, widths)))
    print(line(heads))
    print("-" * (sum(widths) + 2 * (len(widths) - 1)))
    for c in cells:
        print(line(c))
    print(f"\ntime: one iteration of a kernel, the whole stage of a stage row; peak memory: of the "
          f"process that ran the row.\nquality: PSNR (peak 1.0) and SSIM against the simulator's undistorted "
          f"reference, after the best global shift and a least-squares gain and offset, {CROP} pixels plus the "
          f"shift left out at every border.\n{context.get('num_cpus', '?')} CPUs, {context.get('date', '')}")
    results = build / "bench" / "results.json"
    write_atomically(results, json.dumps({"rows": rows, "context": context,
                                          "peak_memory_mb": max(r["peak_memory_mb"] for r in rows
                                                                if r["peak_memory_mb"] is not None)}, indent=1))
    print(f"table written to {results}")


if __name__ == "__main__":
    main()

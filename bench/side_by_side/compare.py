"""Runs the side-by-side measurements for bench/compare and prints the table."""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import tempfile
from pathlib import Path

# ImageMagick's own binary: a `convert` earlier on PATH may be something else.
CONVERT = "/usr/bin/convert"
GM = "/usr/bin/gm"
VIPS = "/usr/bin/vips"

GREY_MATRIX = "0.299 0.567 0.114 0.299 0.567 0.114 0.299 0.567 0.114"
MASK = "1,1,1,1,2,1,1,1,1"


def whole_process_commands(root, step, src, out, work):
    """The commands that do `step` on `src`, writing `out`, per tool (None: no equivalent)."""
    cli = str(root / "build/src/gradbin-cli")
    one_liner = str(root / "build-compare/opencv_one_liner")
    mat = work / "mask.mat"
    mat.write_text("3 3 10 0\n1 1 1\n1 2 1\n1 1 1\n")
    gradbin_step = {
        "copy": [], "grey": ["grey"], "binarize": ["binarize", "128"], "invert": ["invert"],
        "noise": ["noise"], "logical": ["logical"], "mask": ["mask", MASK], "median": ["median"],
        "histogram": ["histogram"],
    }[step]
    gradbin = [cli, src, *gradbin_step] + ([] if step == "histogram" else ["-o", out])
    im = {
        "copy": [], "grey": ["-color-matrix", "3x3:" + GREY_MATRIX.replace(" ", ",")],
        "binarize": ["-channel", "R", "-separate", "-threshold", "50%"], "invert": ["-negate"],
        "noise": ["+noise", "Random"], "logical": ["-morphology", "Close", "Square:1"],
        "mask": ["-define", "convolve:scale=!", "-morphology", "Convolve", "3x3:" + MASK],
        "median": ["-statistic", "Median", "3x3"], "histogram": None,
    }[step]
    gm = {
        "copy": [], "grey": ["-recolor", GREY_MATRIX], "binarize": ["-channel", "Red", "-threshold", "50%"],
        "invert": ["-negate"], "noise": ["+noise", "Random"], "logical": None,
        "mask": ["-convolve", MASK], "median": ["-median", "1"], "histogram": None,
    }[step]
    vips = {
        "copy": [VIPS, "copy", src, out], "grey": [VIPS, "colourspace", src, out, "b-w"],
        "binarize": None, "invert": [VIPS, "invert", src, out], "noise": None, "logical": None,
        "mask": [VIPS, "conv", src, out, str(mat)], "median": [VIPS, "rank", src, out, "3", "3", "4"],
        "histogram": [VIPS, "hist_find", src, str(work / "hist.v"), "--band", "0"],
    }[step]
    return {
        "gradbin": gradbin,
        "opencv": [one_liner, step, src, out],
        "imagemagick": None if im is None else [CONVERT, src, *im, out],
        "graphicsmagick": None if gm is None else [GM, "convert", src, *gm, out],
        "vips": vips,
    }


# The same compression settings for every tool, per output format: PNG at
# zlib level 6 with adaptive filters, JPEG at quality 92 with full-resolution
# colour (4:4:4), TIFF with LZW, WebP lossless.
FORMAT_NAMES = {"png": "PNG", "jpg": "JPEG", "tif": "TIFF", "webp": "WebP"}
VIPS_SAVE_OPTIONS = {"png": "[compression=6,filter=all]", "jpg": "[Q=92,subsample-mode=off]",
                     "tif": "[compression=lzw]", "webp": "[lossless]", "bmp": ""}
IM_SAVE_OPTIONS = {"png": ["-quality", "65"], "jpg": ["-quality", "92", "-sampling-factor", "1x1"],
                   "tif": ["-compress", "LZW"], "webp": ["-define", "webp:lossless=true"], "bmp": []}


def format_commands(root, src, out):
    """Commands that read `src` and write `out`, each tool at the settings above."""
    ext = out.rsplit(".", 1)[1]
    return {
        "gradbin": [str(root / "build/src/gradbin-cli"), src, "-o", out],
        "opencv": [str(root / "build-compare/opencv_one_liner"), "copy", src, out],
        "imagemagick": [CONVERT, src, *IM_SAVE_OPTIONS[ext], out],
        "vips": [VIPS, "copy", src, out + VIPS_SAVE_OPTIONS[ext]],
    }


def format_rows(root, big, runs, work):
    """Reading and writing each format, whole process, 6000 x 4000."""
    tools = ["gradbin", "opencv", "imagemagick", "vips"]
    print(f"## Picture formats, 6000 x 4000, whole process: read FORMAT and write BMP, read BMP and "
          f"write FORMAT; median of {runs} (s)")
    print()
    print("| row | " + " | ".join(tools) + " | fastest other / gradbin |")
    print("|---|" + "---|" * (len(tools) + 1))
    for ext, name in FORMAT_NAMES.items():
        # The picture to read, written by vips at the same settings.
        source = str(work / f"source.{ext}")
        subprocess.run([VIPS, "copy", big, source + VIPS_SAVE_OPTIONS[ext]], check=True)
        for row, src, out in ((f"read {name}", source, str(work / "out.bmp")),
                              (f"write {name}", big, str(work / f"out.{ext}"))):
            commands = format_commands(root, src, out)
            cells, times = [], {}
            for tool in tools:
                try:
                    times[tool] = hyperfine_median(commands[tool], runs, work)
                    cells.append(f"{times[tool]:.3f}")
                except subprocess.CalledProcessError:
                    cells.append("failed")
            others = [times[t] for t in ("opencv", "imagemagick", "vips") if t in times]
            fastest = ratio(min(others), times.get("gradbin")) if others else "-"
            print(f"| {row} | " + " | ".join(cells) + f" | {fastest} |")
    print()


def hyperfine_median(command, runs, work):
    report = work / "hyperfine.json"
    subprocess.run(["hyperfine", "--style", "none", "--warmup", "1", "--runs", str(runs),
                    "--export-json", str(report), " ".join(map(quote, command))],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return statistics.median(json.loads(report.read_text())["results"][0]["times"])


def peak_kib(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M", *command], stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def quote(word):
    return "'" + word.replace("'", "'\\''") + "'" if any(c in word for c in " ,;$!'\"") else word


def in_process(root, picture, threads):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    output = subprocess.run([str(root / "build-compare/compare_in_process"), str(threads), picture],
                            env=env, check=True, stdout=subprocess.PIPE, text=True).stdout
    rows = {}
    for line in output.splitlines():
        step, _, ours, theirs, copy = line.split()
        value = lambda text: None if text == "-" else float(text)
        rows[step] = (value(ours), value(theirs), value(copy))
    return rows


def ratio(a, b):
    return "-" if a is None or b is None or b == 0 else f"{a / b:.2f}"


def ms(value):
    return "-" if value is None else f"{value:.1f}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", type=Path, required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="only the large picture, fewer tools")
    parser.add_argument("--formats", action="store_true", help="only the picture format rows")
    args = parser.parse_args()
    root = args.root
    work = Path(tempfile.mkdtemp(prefix="gradbin-compare-"))
    try:
        pictures = {}
        for name, (w, h) in {"6000x4000": (6000, 4000), "1920x1080": (1920, 1080)}.items():
            if args.quick and name != "6000x4000":
                continue
            path = work / f"{name}.bmp"
            subprocess.run([str(root / "build-compare/compare_in_process"), "--make", str(w), str(h), str(path)],
                           check=True)
            pictures[name] = str(path)

        big = pictures["6000x4000"]
        format_rows(root, big, args.runs, work)
        if args.formats:
            return
        print("## In process, 6000 x 4000, median of 7 (ms)")
        print()
        print("| step | threads | gradbin | OpenCV | memcpy of grid | gradbin / OpenCV | gradbin / memcpy |")
        print("|---|---|---|---|---|---|---|")
        for threads in (1, 2):
            for step, (ours, theirs, copy) in in_process(root, big, threads).items():
                print(f"| {step} | {threads} | {ms(ours)} | {ms(theirs)} | {ms(copy)} | {ratio(ours, theirs)} | "
                      f"{ratio(ours, copy)} |")
        print()

        tools = ["gradbin", "opencv", "imagemagick", "graphicsmagick", "vips"]
        steps = ["copy", "grey", "binarize", "invert", "noise", "logical", "mask", "median", "histogram"]
        for name, picture in pictures.items():
            w, h = map(int, name.split("x"))
            print(f"## Whole process, {name}: read, one step, write BMP; median of {args.runs} (s), "
                  "peak memory (bytes per pixel)")
            print()
            print("| step | " + " | ".join(tools) + " | OpenCV / gradbin | fastest of IM, GM, vips / gradbin |")
            print("|---|" + "---|" * (len(tools) + 2))
            for step in steps:
                commands = whole_process_commands(root, step, picture, str(work / "out.bmp"), work)
                cells, times = [], {}
                for tool in tools:
                    command = commands[tool]
                    if command is None:
                        cells.append("-")
                        continue
                    try:
                        seconds = hyperfine_median(command, args.runs, work)
                        per_pixel = peak_kib(command) * 1024 / (w * h)
                    except subprocess.CalledProcessError:
                        cells.append("failed")
                        continue
                    times[tool] = seconds
                    cells.append(f"{seconds:.3f} ({per_pixel:.1f} B/px)")
                others = [times[t] for t in ("imagemagick", "graphicsmagick", "vips") if t in times]
                gradbin_time = times.get("gradbin")
                fastest_other = ratio(min(others), gradbin_time) if others else "-"
                print(f"| {step} | " + " | ".join(cells) +
                      f" | {ratio(times.get('opencv'), gradbin_time)} | {fastest_other} |")
            print()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

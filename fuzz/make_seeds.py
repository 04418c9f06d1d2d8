#!/usr/bin/python3
"""Writes small TIFF and WebP files of every layout the readers handle, as
seed inputs for fuzz_tiff_reader and fuzz_webp_reader.

    fuzz/make_seeds.py fuzz/corpus/tiff fuzz/corpus/webp

Needs Debian's python3-pil, libtiff-tools (tiffcp) and webp (cwebp)."""

import os
import subprocess
import sys
import tempfile

from PIL import Image

SIZE = (19, 13)  # odd sides: partial bytes, strips and tiles


def picture(mode):
    image = Image.new("RGBA", SIZE)
    for y in range(SIZE[1]):
        for x in range(SIZE[0]):
            image.putpixel((x, y), (x * 13 % 256, y * 19 % 256, (x * y) % 256, 255 if x % 3 else 90))
    if mode == "1":
        return image.convert("L").point(lambda v: 255 if v > 100 else 0).convert("1")
    if mode == "P":
        return image.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=16)
    return image.convert(mode)


def tiff_seeds(folder):
    saved = []
    for mode in ("1", "L", "P", "RGB", "RGBA", "LA", "I;16", "CMYK", "YCbCr"):
        for compression in ("raw", "tiff_lzw", "packbits", "tiff_adobe_deflate"):
            name = os.path.join(folder, f"{mode.replace(';', '')}-{compression}.tif")
            try:
                picture(mode).save(name, compression=compression)
                saved.append(name)
            except (OSError, ValueError):
                pass
    bilevel = os.path.join(folder, "1-raw.tif")
    for option in ("g3", "g4", "g3:2d"):
        subprocess.run(["tiffcp", "-c", option, bilevel, os.path.join(folder, f"1-{option.replace(':', '')}.tif")],
                       check=True)
    rgb = os.path.join(folder, "RGB-raw.tif")
    subprocess.run(["tiffcp", "-t", "-w", "16", "-l", "16", "-c", "lzw", rgb, os.path.join(folder, "RGB-tiles.tif")],
                   check=True)
    subprocess.run(["tiffcp", "-p", "separate", rgb, os.path.join(folder, "RGB-planes.tif")], check=True)
    subprocess.run(["tiffcp", "-c", "jpeg", rgb, os.path.join(folder, "RGB-jpeg.tif")], check=True)
    subprocess.run(["tiffcp", os.path.join(folder, "L-raw.tif"), rgb, os.path.join(folder, "pages.tif")], check=True)


def webp_seeds(folder):
    with tempfile.TemporaryDirectory() as scratch:
        for mode in ("RGB", "RGBA"):
            png = os.path.join(scratch, f"{mode}.png")
            picture(mode).save(png)
            for option in ([], ["-lossless"]):
                name = os.path.join(folder, f"{mode}{option[0] if option else '-lossy'}.webp")
                subprocess.run(["cwebp", "-quiet", *option, png, "-o", name], check=True)


if __name__ == "__main__":
    tiff_folder, webp_folder = sys.argv[1:3]
    os.makedirs(tiff_folder, exist_ok=True)
    os.makedirs(webp_folder, exist_ok=True)
    tiff_seeds(tiff_folder)
    webp_seeds(webp_folder)

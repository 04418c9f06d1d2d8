#!/usr/bin/python3
"""Writes the PDF reader's test files into this folder (run from here).

Needs Debian's python3-pil, img2pdf, qpdf and libtiff-tools (tiffcp). The
scans are small pictures embedded by img2pdf, each beside the picture it
was made from, which the tests read as the expected pixels."""

import subprocess

from PIL import Image

SIZE = (37, 23)  # odd sides: partial bytes in 1-bit rows


def level(x, y):
    return (x * 7 + y * 11) % 256


def run(*command):
    subprocess.run(command, check=True)


def scans():
    grey = Image.new("L", SIZE)
    colour = Image.new("RGB", SIZE)
    for y in range(SIZE[1]):
        for x in range(SIZE[0]):
            grey.putpixel((x, y), level(x, y))
            colour.putpixel((x, y), (level(x, y), x * 6, y * 10))
    grey.save("grey-150dpi.png", dpi=(150, 150))
    colour.save("colour-200dpi.jpg", quality=90, dpi=(200, 200))
    grey.point(lambda v: 255 if v > 120 else 0).convert("1").save("bw-raw.tif", dpi=(300, 300))
    run("tiffcp", "-c", "g4", "bw-raw.tif", "bw-300dpi.tif")
    run("rm", "bw-raw.tif")
    run("img2pdf", "-o", "scan-g4.pdf", "bw-300dpi.tif")
    run("img2pdf", "-o", "scan-grey.pdf", "grey-150dpi.png")
    run("img2pdf", "-o", "scan-colour.pdf", "colour-200dpi.jpg")
    run("img2pdf", "--rotation=90", "-o", "scan-grey-rotated.pdf", "grey-150dpi.png")


# A page of 2 x 1 inches with a black bar over its left half, drawn.
VECTOR_PAGE = b"0 0 0 rg 0 0 72 72 re f"


def hand_made(name, objects):
    """A PDF of the given object bodies (object 1 the catalog), with a correct
    cross-reference table."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(name, "wb") as f:
        f.write(out)


def stream(data, extra=b""):
    return b"<< /Length %d %s >>\nstream\n" % (len(data), extra) + data + b"\nendstream"


def vector():
    hand_made("vector.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 144 72] /Contents 4 0 R >>",
        stream(VECTOR_PAGE),
    ])


def mirrored():
    """The grey scan's samples drawn mirrored left to right by the matrix, on
    a page of 148 x 92 points (37 x 23 pixels at 18 dpi)."""
    samples = Image.open("grey-150dpi.png").tobytes()
    hand_made("scan-grey-mirrored.pdf", [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 148 92] /Contents 4 0 R"
        b" /Resources << /XObject << /Im0 5 0 R >> >> >>",
        stream(b"q -148 0 0 92 148 0 cm /Im0 Do Q"),
        stream(samples, b"/Type /XObject /Subtype /Image /Width 37 /Height 23 /ColorSpace /DeviceGray"
                        b" /BitsPerComponent 8"),
    ])


def documents():
    run("qpdf", "--empty", "--pages", "scan-g4.pdf", "vector.pdf", "scan-colour.pdf", "--", "pages.pdf")
    run("qpdf", "--encrypt", "reader", "owner", "256", "--", "scan-grey.pdf", "encrypted.pdf")
    with open("scan-grey.pdf", "rb") as f:
        whole = f.read()
    with open("truncated.pdf", "wb") as f:
        f.write(whole[: len(whole) * 2 // 3])


if __name__ == "__main__":
    scans()
    vector()
    mirrored()
    documents()

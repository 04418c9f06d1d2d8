#!/usr/bin/python3
"""Writes the PDF reader's test files into this folder (run from here).

Needs Debian's python3-pil, img2pdf, qpdf and libtiff-tools (tiffcp). The
scans are small pictures embedded by img2pdf, each beside the picture it
was made from, which the tests read as the expected pixels."""

import subprocess

from PIL import Image, ImageOps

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
    colour.quantize(7).save("palette-72dpi.png", dpi=(72, 72))
    grey.point(lambda v: 255 if v > 60 else 0).convert("1").save("bw-240dpi.png", dpi=(240, 240))
    run("img2pdf", "-o", "scan-palette.pdf", "palette-72dpi.png")
    run("img2pdf", "-o", "scan-bw-flate.pdf", "bw-240dpi.png")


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


def strip_of(tiff):
    """The one strip of a TIFF file: its fax data."""
    with Image.open(tiff) as image:
        offset, length = image.tag_v2[273][0], image.tag_v2[279][0]
    with open(tiff, "rb") as f:
        return f.read()[offset:offset + length]


def fax_scan(name, data, parameters, extra=b""):
    """bw-300dpi.tif's pixels as a fax image on a page of its size at 300 dpi."""
    hand_made(name, [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 8.88 5.52] /Contents 4 0 R"
        b" /Resources << /XObject << /Im0 5 0 R >> >> >>",
        stream(b"q 8.88 0 0 5.52 0 0 cm /Im0 Do Q"),
        stream(data, b"/Type /XObject /Subtype /Image /Width 37 /Height 23 /BitsPerComponent 1"
                     b" /Filter /CCITTFaxDecode /DecodeParms << /Columns 37 /Rows 23 " + parameters + b" >> "
                     + extra),
    ])


def faxes():
    """bw-300dpi.tif's page in the fax forms the reader takes;
    fax-g4-inverted.pdf shows it black for white. A 1-bit TIFF of Pillow's is
    black at 0, and a fax coder codes 1 as black: the coded page is the
    picture turned black for white."""
    ImageOps.invert(Image.open("bw-300dpi.tif").convert("L")).convert("1").save("runs.tif")
    run("tiffcp", "-c", "g4", "runs.tif", "fax.tif")
    g4 = strip_of("fax.tif")
    fax_scan("fax-g4-mask.pdf", g4, b"/K -1", b"/ImageMask true")
    fax_scan("fax-g4-blackis1-decode.pdf", g4, b"/K -1 /BlackIs1 true", b"/ColorSpace /DeviceGray /Decode [1 0]")
    fax_scan("fax-g4-inverted.pdf", g4, b"/K -1 /BlackIs1 true", b"/ColorSpace /DeviceGray")
    for option, k in (("g3", b"0"), ("g3:2d", b"4")):
        run("tiffcp", "-c", option, "runs.tif", "fax.tif")
        fax_scan(f"fax-{option.replace(':', '')}.pdf", strip_of("fax.tif"), b"/K " + k + b" /EndOfLine true",
                 b"/ColorSpace /DeviceGray")
    # One-dimensional rows, each from a byte, no end-of-line codes (TIFF's
    # compression 2).
    Image.open("runs.tif").save("fax.tif", compression="tiff_ccitt")
    fax_scan("fax-g3-aligned.pdf", strip_of("fax.tif"), b"/K 0 /EncodedByteAlign true", b"/ColorSpace /DeviceGray")
    run("rm", "fax.tif", "runs.tif")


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
    faxes()
    documents()

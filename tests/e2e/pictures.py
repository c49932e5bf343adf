"""Screenshots compared as a user would see them: pixel for pixel, apart
from the readouts that change on their own (frame rate and CPU load)."""
import subprocess

import numpy


def read_png(path):
    """The image's RGB pixels as a height x width x 3 array (through ImageMagick)."""
    size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True, check=True)
    width, height = (int(v) for v in size.stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return numpy.frombuffer(raw, dtype=numpy.uint8).reshape(height, width, 3)


def readout_mask(image):
    """True where the transport panel's FPS and CPU readouts are drawn: the
    panel sits centred at the window's foot, its readouts in its left end."""
    height, width, _ = image.shape
    mask = numpy.zeros(image.shape[:2], dtype=bool)
    left = max(0, width // 2 - 145)
    mask[max(0, height - 75):height, left:left + 100] = True
    return mask


# Where the caret blinks at beat 0 in a 1024 x 768 window: the lane area's
# left edge (x 245), from the ruler to the window's foot.
CARET_AT_THE_START = (240, 25, 10, 743)


def differing_mask(first, second, masks=()):
    """(differs, compared): where the two shots differ by more than a rounding
    step, and the pixels compared, which leave out the readouts and the given
    (x, y, width, height) rectangles. Shots of different sizes differ everywhere."""
    a, b = read_png(first), read_png(second)
    if a.shape != b.shape:
        everywhere = numpy.ones(a.shape[:2], dtype=bool)
        return everywhere, everywhere
    keep = ~(readout_mask(a) | readout_mask(b))
    for x, y, w, h in masks:
        keep[y:y + h, x:x + w] = False
    return (numpy.abs(a.astype(int) - b.astype(int)).max(axis=2) > 8) & keep, keep


def differing_fraction(first, second, masks=()):
    """The share of compared pixels that differ by more than a rounding step."""
    differs, keep = differing_mask(first, second, masks)
    return differs.sum() / keep.sum()


def differing_pixels(first, second, masks=()):
    """How many compared pixels differ by more than a rounding step."""
    return int(differing_mask(first, second, masks)[0].sum())


def is_flat(path):
    """True for a window not drawn yet: every pixel one colour."""
    image = read_png(path)
    return bool((image == image[0, 0]).all())

"""Turns one Figtree face into a CircularStd face: renamed name table, written as TTF and WOFF.

Usage: rename_face.py SOURCE FAMILY FACE OUT_TTF OUT_WOFF
"""
import sys

from fontTools.ttLib import TTFont

source, family, face, out_ttf, out_woff = sys.argv[1:6]
full_name = f"{family} {face}"
postscript_name = f"{family}-{face}"

# Timestamps stay as they are so that equal input gives byte-equal files (stable content hashes).
font = TTFont(source, recalcTimestamp=False)
names = font["name"]
# The copyright (0) and licence (13, 14) records stay: the OFL requires them in modified versions.
for name_id, text in (
    (1, family),
    # Legacy subfamily: only Regular/Italic, the weight lives in the typographic names.
    (2, "Italic" if face.endswith("Italic") else "Regular"),
    (3, postscript_name),
    (4, full_name),
    (6, postscript_name),
    (16, family),
    (17, face),
):
    names.setName(text, name_id, 3, 1, 0x409)

font.flavor = None
font.save(out_ttf)
font.flavor = "woff"
font.save(out_woff)

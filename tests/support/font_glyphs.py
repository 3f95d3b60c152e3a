#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
# The glyphs a font program holds, as fontTools reads it, one line each: its
# number, then the numbers of the glyphs a composite glyph is made of.
# Usage: font_glyphs.py truetype|cff FILE (a bare CFF, as a PDF embeds it).
# A subset that keeps every glyph at its number holds a glyph when it has an
# outline or a width of its own; the rest are empty places.
import io
import sys

from fontTools.cffLib import CFFFontSet
from fontTools.ttLib import TTFont

kind, name = sys.argv[1], sys.argv[2]
data = open(name, 'rb').read()
if kind == 'cff':
    fonts = CFFFontSet()
    fonts.decompile(io.BytesIO(data), None)
    strings = fonts[fonts.fontNames[0]].CharStrings.charStringsIndex
    # An empty place is a bare endchar.
    for g in range(len(strings)):
        if g == 0 or strings[g].bytecode != b'\x0e':
            print(g)
else:
    font = TTFont(io.BytesIO(data))
    glyf, hmtx = font['glyf'], font['hmtx']
    for g, n in enumerate(font.getGlyphOrder()):
        glyph = glyf[n]
        if g == 0 or glyph.numberOfContours != 0 or hmtx[n][0] != 0:
            parts = [font.getGlyphID(c.glyphName) for c in glyph.components] if glyph.isComposite() else []
            print(' '.join(str(v) for v in [g] + parts))

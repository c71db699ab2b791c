#!/usr/bin/env python3
"""Renders a tmux pane captured with colours (capture-pane -p -e -N) as SVG.

Usage: capture_to_svg.py COLS ROWS < capture > picture.svg

The capture is text with SGR escapes; each character is one cell. Colours are
those of the PC's text modes. Box-drawing characters are drawn as lines, so
that they join whatever font the viewer has; everything else is text in a
monospace font, each run stretched to its cells.
"""

import re
import sys
from xml.sax.saxutils import escape

CELL_W, CELL_H = 10, 20
FONT_SIZE, BASELINE = 16, 15

# ANSI colour numbers 0-15 as the PC shows them (ANSI yellow is brown).
PALETTE = [
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
]
DEFAULT_FG, DEFAULT_BG = 7, 0

# Box-drawing characters: the weight of the arm up, down, left and right
# (0 none, 1 single, 2 double).
BOX = {}
for chars, arms in [
    ("─│┌┐└┘├┤┬┴┼", ["0011", "1100", "0101", "0110", "1001", "1010", "1101", "1110", "0111",
                     "1011", "1111"]),
    ("═║╔╗╚╝╠╣╦╩╬", ["0022", "2200", "0202", "0220", "2002", "2020", "2202", "2220", "0222",
                     "2022", "2222"]),
    ("╒╓╕╖╘╙╛╜╞╟╡╢╤╥╧╨╪╫", ["0102", "0201", "0120", "0210", "1002", "2001", "1020", "2010",
                           "1102", "2201", "1120", "2210", "0122", "0211", "1022", "2011",
                           "1122", "2211"]),
]:
    for ch, a in zip(chars, arms):
        BOX[ch] = tuple(int(x) for x in a)


class Cell:
    __slots__ = ("ch", "fg", "bg")

    def __init__(self, ch, fg, bg):
        self.ch, self.fg, self.bg = ch, fg, bg


# SGR parameters that switch one attribute.
FLAGS = {1: ("bold", True), 22: ("bold", False), 7: ("reverse", True), 27: ("reverse", False)}
# SGR parameters that set a colour: the first of each range of eight, the
# layer and what to add for the bright colours.
COLOUR_RANGES = ((30, "fg", 0), (90, "fg", 8), (40, "bg", 0), (100, "bg", 8))


def apply_sgr(state, params):
    """Changes the attribute state by the parameters of one SGR escape."""
    i = 0
    while i < len(params):
        p = params[i]
        if p == 0:
            state.update(fg=None, bg=None, bold=False, reverse=False)
        elif p in FLAGS:
            state[FLAGS[p][0]] = FLAGS[p][1]
        elif p in (39, 49):
            state["fg" if p == 39 else "bg"] = None
        elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
            # 256 colours: the program uses only the first 16.
            n = params[i + 2]
            state["fg" if p == 38 else "bg"] = n if n < 16 else None
            i += 2
        else:
            for base, layer, bright in COLOUR_RANGES:
                if base <= p <= base + 7:
                    state[layer] = p - base + bright
        i += 1


def parse(text, cols, rows):
    """The cells of the capture: rows lists of cols cells, blanks where short."""
    state = {"fg": None, "bg": None, "bold": False, "reverse": False}
    grid = []
    for line in text.split("\n")[:rows]:
        row = []
        for m in re.finditer(r"\x1b\[([0-9;]*)m|\x1b[^\x1b]|([^\x1b])", line):
            if m.group(2) is None:
                if m.group(1) is not None:
                    apply_sgr(state, [int(p) if p else 0 for p in m.group(1).split(";")])
                continue
            f = DEFAULT_FG if state["fg"] is None else state["fg"]
            b = DEFAULT_BG if state["bg"] is None else state["bg"]
            if state["bold"] and f < 8:
                f += 8  # bright, as an 8-colour terminal means it
            if state["reverse"]:
                f, b = b, f
            row.append(Cell(m.group(2), f, b))
        row = row[:cols]
        row += [Cell(" ", DEFAULT_FG, DEFAULT_BG) for _ in range(cols - len(row))]
        grid.append(row)
    while len(grid) < rows:
        grid.append([Cell(" ", DEFAULT_FG, DEFAULT_BG) for _ in range(cols)])
    return grid


def box_lines(arms, x, y):
    """Line segments ((x1, y1), (x2, y2)) drawing a box character in the cell at x, y."""
    up, down, left, right = arms
    cx, cy = x + CELL_W / 2, y + CELL_H / 2
    g = 2  # half the distance between the strokes of a double line
    segs = []
    horiz_double = left == 2 or right == 2
    vert_double = up == 2 or down == 2
    # Horizontal arms: a stroke on each side of the centre line when double.
    for weight, edge, sign, other in ((left, x, -1, right), (right, x + CELL_W, 1, left)):
        if weight == 1:
            # Across a double vertical line, or only up to it where that line
            # goes on both ways and this arm ends at it (a T).
            reach = 0 if not vert_double else (-g if up and down and not other else g)
            segs.append(((cx - sign * reach, cy), (edge, cy)))
        elif weight == 2:
            for side, vert in ((-1, up), (1, down)):
                if vert == 2:
                    start = cx + sign * g  # leave room for the vertical strokes
                elif (down if side == -1 else up) == 2:
                    start = cx - sign * g  # the outer stroke meets the far vertical one
                else:
                    start = cx
                segs.append(((start, cy + side * g), (edge, cy + side * g)))
    for weight, edge, sign, other in ((up, y, -1, down), (down, y + CELL_H, 1, up)):
        if weight == 1:
            reach = 0 if not horiz_double else (-g if left and right and not other else g)
            segs.append(((cx, cy - sign * reach), (cx, edge)))
        elif weight == 2:
            for side, hor in ((-1, left), (1, right)):
                if hor == 2:
                    start = cy + sign * g
                elif (right if side == -1 else left) == 2:
                    start = cy - sign * g
                else:
                    start = cy
                segs.append(((cx + side * g, start), (cx + side * g, edge)))
    return segs


def render(grid, cols, rows):
    out = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{cols * CELL_W}" '
        f'height="{rows * CELL_H}" viewBox="0 0 {cols * CELL_W} {rows * CELL_H}">',
        f'<rect width="100%" height="100%" fill="{PALETTE[DEFAULT_BG]}"/>',
    ]
    # Backgrounds, one rectangle per run of a colour.
    for r, row in enumerate(grid):
        c = 0
        while c < cols:
            e = c
            while e < cols and row[e].bg == row[c].bg:
                e += 1
            if row[c].bg != DEFAULT_BG:
                out.append(f'<rect x="{c * CELL_W}" y="{r * CELL_H}" width="{(e - c) * CELL_W}" '
                           f'height="{CELL_H}" fill="{PALETTE[row[c].bg]}"/>')
            c = e
    # Box-drawing characters, as lines in their colour; the pieces of a line
    # that runs through several cells are joined, so that no seam shows.
    pieces = {}
    for r, row in enumerate(grid):
        for c, cell in enumerate(row):
            if cell.ch in BOX:
                for (x1, y1), (x2, y2) in box_lines(BOX[cell.ch], c * CELL_W, r * CELL_H):
                    if y1 == y2:
                        key, span = (cell.fg, "h", y1), (min(x1, x2), max(x1, x2))
                    else:
                        key, span = (cell.fg, "v", x1), (min(y1, y2), max(y1, y2))
                    pieces.setdefault(key, []).append(span)
    paths = {}
    for (fg, kind, at), spans in sorted(pieces.items()):
        spans.sort()
        joined = [list(spans[0])]
        for a, b in spans[1:]:
            if a <= joined[-1][1]:
                joined[-1][1] = max(joined[-1][1], b)
            else:
                joined.append([a, b])
        for a, b in joined:
            # A line covers the pixels from a to b, both included, in the row
            # or column of pixels at `at`: so strokes meet at corners.
            if kind == "h":
                paths.setdefault(fg, []).append(f"M{a:g} {at + 0.5:g}H{b + 1:g}")
            else:
                paths.setdefault(fg, []).append(f"M{at + 0.5:g} {a:g}V{b + 1:g}")
    for fg, d in sorted(paths.items()):
        out.append(f'<path d="{" ".join(d)}" stroke="{PALETTE[fg]}" stroke-width="1" '
                   f'fill="none" shape-rendering="crispEdges"/>')
    # Text, one element per run of a colour, stretched to its cells.
    out.append(f'<g font-family="DejaVu Sans Mono, Menlo, Consolas, monospace" '
               f'font-size="{FONT_SIZE}" xml:space="preserve">')
    for r, row in enumerate(grid):
        c = 0
        while c < cols:
            if row[c].ch == " " or row[c].ch in BOX:
                c += 1
                continue
            e = c
            while e < cols and row[e].fg == row[c].fg and row[e].ch not in BOX:
                e += 1
            text = "".join(cell.ch for cell in row[c:e]).rstrip()
            out.append(f'<text x="{c * CELL_W}" y="{r * CELL_H + BASELINE}" '
                       f'fill="{PALETTE[row[c].fg]}" textLength="{len(text) * CELL_W}" '
                       f'lengthAdjust="spacingAndGlyphs">{escape(text)}</text>')
            c = e
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: capture_to_svg.py COLS ROWS < capture > picture.svg")
    cols, rows = int(sys.argv[1]), int(sys.argv[2])
    grid = parse(sys.stdin.read(), cols, rows)
    sys.stdout.write(render(grid, cols, rows))


if __name__ == "__main__":
    main()

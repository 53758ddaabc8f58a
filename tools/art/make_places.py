#!/usr/bin/env python3
"""Prints the rows of the pin-place table (foundation/BoardPlaces.h) from the main places.

Run once when the main places change; paste the output between the markers of the header. The
places of squares 0 and 1 are kept as the header has them (they were fixed by hand)."""
import board_geometry as bg

places = bg.read_places()
main = [row[0] for row in places]
derived = bg.derive_places(main)
for q in range(bg.SQUARES):
    row = places[q] if q in (0, 1) else derived[q]
    cells = ", ".join("{%g, %g}" % (x, y) for x, y in row)
    print("    {%s}, // %d" % (cells, q))

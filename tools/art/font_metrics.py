"""Advance widths of TrueType fonts, read straight from their cmap and hmtx tables, so that labels
can be sized to fit their buttons without guessing (no kerning: the fit keeps a margin)."""
import struct
import subprocess

_cache = {}


class Font:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        count = struct.unpack(">H", data[4:6])[0]
        tables = {}
        for i in range(count):
            tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode("latin-1")] = (off, length)
        head = tables["head"][0]
        self.upem = struct.unpack(">H", data[head + 18:head + 20])[0]
        hhea = tables["hhea"][0]
        metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        hmtx = tables["hmtx"][0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        self.cmap = self._read_cmap(data, tables["cmap"][0])

    @staticmethod
    def _read_cmap(data, cmap):
        n = struct.unpack(">H", data[cmap + 2:cmap + 4])[0]
        best = None
        for i in range(n):
            platform, encoding, off = struct.unpack(">HHI", data[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
            fmt = struct.unpack(">H", data[cmap + off:cmap + off + 2])[0]
            if platform in (0, 3) and fmt == 4 and best is None:
                best = cmap + off
        out = {}
        seg2 = struct.unpack(">H", data[best + 6:best + 8])[0]
        ends = best + 14
        starts = ends + seg2 + 2
        deltas = starts + seg2
        ranges = deltas + seg2
        for s in range(seg2 // 2):
            end = struct.unpack(">H", data[ends + 2 * s:ends + 2 * s + 2])[0]
            start = struct.unpack(">H", data[starts + 2 * s:starts + 2 * s + 2])[0]
            delta = struct.unpack(">h", data[deltas + 2 * s:deltas + 2 * s + 2])[0]
            roff = struct.unpack(">H", data[ranges + 2 * s:ranges + 2 * s + 2])[0]
            for c in range(start, min(end, 0xFFFE) + 1):
                if roff == 0:
                    g = (c + delta) & 0xFFFF
                else:
                    p = ranges + 2 * s + roff + 2 * (c - start)
                    g = struct.unpack(">H", data[p:p + 2])[0]
                    g = (g + delta) & 0xFFFF if g else 0
                out[c] = g
        return out

    def width(self, s, size, spacing=0.0):
        total = 0
        for ch in s:
            g = self.cmap.get(ord(ch), 0)
            total += self.advances[min(g, len(self.advances) - 1)]
        return total * size / self.upem + spacing * max(len(s) - 1, 0)


def font(pattern):
    """The font fontconfig picks for a pattern such as "Roboto Condensed:bold"."""
    if pattern not in _cache:
        path = subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True, text=True, check=True).stdout
        _cache[pattern] = Font(path)
    return _cache[pattern]


TITLE = "Roboto Condensed:bold"
BLACK = "Roboto:black"
BODY = "Open Sans:semibold"


def fit(s, pattern, max_width, size, spacing=0.0):
    """The largest font size up to `size` at which `s` is at most `max_width` wide."""
    w = font(pattern).width(s, size, spacing)
    return size if w <= max_width else round(size * max_width / w, 1)

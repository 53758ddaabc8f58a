"""Writing one part of the picture catalogue: SVG files, templates and the entries that name them.

Both art generators (the game screen's and the menus') collect their pictures through a CatalogueWriter,
so the entries have one shape and the files one way of being written.
"""

import os


def write(path, content):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content)


def flip(y, h=640):
    """Design y (upwards) to SVG y (downwards)."""
    return h - y


class CatalogueWriter:
    def __init__(self, art_dir, part, svg, unique=False):
        self.out = os.path.join(art_dir, part)
        self.tpl = os.path.join(self.out, "templates")
        self.part = part
        self.svg = svg            # (w, h, body, defs) -> SVG text
        self.unique = unique      # refuse a picture defined twice
        self.pictures = {}
        self.templates = {}
        self.sheets = {}

    def add_template(self, name, w, h, body, defs=""):
        write(os.path.join(self.tpl, name + ".svg"), self.svg(w, h, body, defs))
        self.templates[name] = "%s/templates/%s.svg" % (self.part, name)

    def add_svg(self, picture, w, h, body, defs=""):
        stem = picture[:-4]
        write(os.path.join(self.out, stem + ".svg"), self.svg(w, h, body, defs))
        self.pictures[picture] = {"svg": "%s/%s.svg" % (self.part, stem), "size": [w, h]}

    def use_template(self, picture, tpl, size, **params):
        if self.unique:
            assert picture not in self.pictures, picture
        self.pictures[picture] = {"template": tpl, "params": {k: str(v) for k, v in params.items()},
                                  "size": list(size)}

#!/usr/bin/env python3
"""Fails when an #include runs up the layers of the tree (or SDL is used outside the backend).

Usage: check_layers.py ROOT     checks every C++ file under ROOT
       check_layers.py --self-test

Each folder below is one module; a module may include itself and what ALLOWED lists. The subsystems
of the game are ranked: one may include the engine (not its SDL backend) and any subsystem of a lower
rank, never one of its own rank or above. Programs, tests and tools may include anything.
"""
import os
import re
import sys
import tempfile

ENGINE = ["engine/platform", "engine/core", "engine/art", "engine/audio"]

# The game's subsystems, lowest first; the arrows point down (screens -> rules -> foundation -> engine).
# host (the bridge to the host's services) sits under the subsystems that report through it; the game
# screen uses the menus' shared panels (GenericText, the pack screen), so the menus sit under it; the
# screens that hold the game screen's own panels (player setup, options: screens/menus/flow) sit above.
RANKS = {
    "foundation": 10,
    "host": 15,
    "account": 20, "analytics": 20,
    "questions": 30,
    "online": 35,  # checks received steps against the question bank; the rules report through it
    "rules": 40,
    "audio": 50, "achievements": 50,
    "screens/menus": 55,
    "screens/game": 60,
    "screens/menus/flow": 65,  # the menus' wiring, which opens the game screen
}

ALLOWED = {
    "engine/platform": [],  # the ground floor: nothing of the engine
    "engine/core": ["engine/platform"],
    "engine/art": ["engine/core", "engine/platform"],
    "engine/audio": ["engine/platform"],
    "engine/sdl": ENGINE,
    "platform/net": ["foundation", "engine/platform"],
    "platform/desktop": ["host", "platform/net", "foundation"] + ENGINE + ["engine/sdl"],
    "platform/roomkit": ["platform/net", "foundation", "engine/platform"],
    "server": ["platform/net", "foundation", "engine/platform"],  # the service speaks the clients' protocol
}
for module, rank in RANKS.items():
    ALLOWED[module] = ENGINE + [m for m, r in RANKS.items() if r < rank]
# The online session speaks to the room service through our room kit.
ALLOWED["online"] += ["platform/roomkit", "platform/net"]

# Anything goes for these.
OPEN = ["app", "tests", "tools", "benchmarks"]
# Where SDL's own headers may be included.
SDL_ALLOWED = ["engine/sdl", "app", "tests", "tools", "benchmarks"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SDL_HEADER = re.compile(r"^SDL2?/|^SDL(_\w+)?\.h$")


def module_of(rel):
    """The module a repository path belongs to, or None outside every module."""
    rel = rel.replace(os.sep, "/")
    best = None
    for m in list(ALLOWED) + OPEN:
        if rel == m or rel.startswith(m + "/"):
            if best is None or len(m) > len(best):
                best = m
    return best


def check(root):
    problems = []
    for dirpath, dirnames, filenames in os.walk(root):
        rel_dir = os.path.relpath(dirpath, root)
        if rel_dir == ".":
            dirnames[:] = [d for d in dirnames if not d.startswith(("build", "."))]
        for name in sorted(filenames):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            rel = os.path.normpath(os.path.join(rel_dir, name)).replace(os.sep, "/")
            owner = module_of(rel)
            if owner is None or owner in OPEN:
                continue
            with open(os.path.join(dirpath, name), encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                quoted, target = m.group(1) == '"', m.group(2)
                where = f"{rel}:{number}"
                if not quoted:
                    if SDL_HEADER.search(target) and owner not in SDL_ALLOWED:
                        problems.append(f"{where}: {owner} includes <{target}>; SDL belongs to engine/sdl")
                    continue
                # Written from the repository root; a bare name next to the file is the file's own module.
                if not os.path.exists(os.path.join(root, target)) and os.path.exists(os.path.join(dirpath, target)):
                    target = os.path.normpath(os.path.join(rel_dir, target)).replace(os.sep, "/")
                used = module_of(target)
                if used is None or used == owner:
                    continue
                if used not in ALLOWED[owner]:
                    problems.append(f"{where}: {owner} includes \"{m.group(2)}\" of {used}, an arrow that runs "
                                    f"up or sideways (see ALLOWED in tools/check_layers.py)")
    return problems


def self_test():
    files = {
        "engine/platform/Log.h": '#include "engine/core/Node.h"\n',
        "engine/core/Node.h": '#include "engine/platform/Log.h"\n#include <SDL.h>\n',
        "foundation/Bus.h": '#include "engine/core/Node.h"\n#include "Near.h"\n',
        "foundation/Near.h": "",
        "rules/Game.h": '#include "foundation/Bus.h"\n#include "engine/sdl/App.h"\n',
        "questions/Quiz.h": '#include "rules/Game.h"\n',
        "screens/game/Board.h": '#include "rules/Game.h"\n#include "screens/menus/Menu.h"\n',
        "screens/menus/Menu.h": '#include "foundation/Bus.h"\n  #  include "screens/game/Board.h"\n',
        "engine/sdl/App.h": "#include <SDL.h>\n",
        "tests/rules/T.cpp": '#include <SDL.h>\n#include "screens/game/Board.h"\n',
        "build/x/y.cpp": '#include "screens/game/Board.h"\n',
    }
    expected = [
        "engine/core/Node.h:2:", "engine/platform/Log.h:1:", "questions/Quiz.h:1:", "rules/Game.h:2:",
        "screens/menus/Menu.h:2:",
    ]
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as f:
                f.write(text)
        found = sorted(p.split(" ")[0] for p in check(root))
    if found != sorted(expected):
        print("self-test: expected", sorted(expected), "found", found)
        return 1
    print("self-test passed")
    return 0


def main(argv):
    if argv[1:] == ["--self-test"]:
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    problems = check(argv[1])
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layers")
        return 1
    print("every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

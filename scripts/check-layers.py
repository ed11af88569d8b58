#!/usr/bin/env python3
"""Fails on an include that goes against the layer order.

Client libraries, lowest first (a folder may include its own headers and the
folders of a lower rank, never a higher or an equal one):

    Platform < core, Utils < Backend < Audio < Gameplay < Rendering < UI < Developers

Kavrin (the wallet client) includes only Platform; only UI, Developers and app
include Kavrin. Server code - Server/ and the in-process server core
Platform/GameServer/Embedded/ - is included by no client library (only by
Server, app, tests, bench and fuzz); the core includes only Platform, and
Server only Platform, core, Utils and Backend. ServerApp (the standalone
server that hosts them on a port) is server code too.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository)
"""
import pathlib
import re
import sys

RANK = {
    "Platform": 0,
    "core": 1,
    "Utils": 1,
    "Backend": 2,
    "Audio": 3,
    "Gameplay": 4,
    "Rendering": 5,
    "UI": 6,
    "Developers": 7,
}
EMBEDDED = "Platform/GameServer/Embedded/"
UNRESTRICTED = {"app", "tests", "bench", "fuzz"}
KAVRIN_USERS = {"UI", "Developers", "app", "tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def top(path):
    return path.split("/", 1)[0]


def is_server(path):
    return top(path) in ("Server", "ServerApp") or path.startswith(EMBEDDED)


def violation(source, target):
    """Why `source` may not include `target` (None when it may)."""
    src, dst = top(source), top(target)
    if src in UNRESTRICTED:
        return None
    if is_server(target) and not is_server(source):
        return "server code is used by no client library"
    if source.startswith(EMBEDDED):
        return None if dst == "Platform" else "the in-process server core includes only Platform"
    if src == "Server":
        if dst in ("Server", "Platform", "core", "Utils", "Backend"):
            return None
        return "Server includes only Platform, core, Utils and Backend"
    if dst == "Kavrin":
        return None if src in KAVRIN_USERS or src == "Kavrin" else "only UI, Developers and app include Kavrin"
    if src == "Kavrin":
        return None if dst == "Platform" else "Kavrin includes only Platform"
    if src == dst:
        return None
    if src not in RANK or dst not in RANK:
        return None  # a system or third-party header, or a folder outside the layers
    if RANK[dst] < RANK[src]:
        return None
    return f"{src} may not include {dst} (the layer order is Platform < core, Utils < Backend < Audio < Gameplay < Rendering < UI < Developers)"


def main():
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent)
    failures = 0
    for file in sorted(root.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        rel = file.relative_to(root).as_posix()
        if rel.startswith("build") or "/build/" in rel:
            continue
        for match in INCLUDE.finditer(file.read_text(errors="replace")):
            target = match.group(1)
            if not (root / target).exists() and top(target) not in RANK and top(target) not in ("Kavrin", "Server"):
                continue
            reason = violation(rel, target)
            if reason:
                line = file.read_text(errors="replace").count("\n", 0, match.start()) + 1
                print(f"{rel}:{line}: includes \"{target}\": {reason}")
                failures += 1
    if failures:
        print(f"layering check: {failures} include(s) against the layer order")
        return 1
    print("layering check: every include follows the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())

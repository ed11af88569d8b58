#!/usr/bin/env python3
"""Fails on an include that goes against the layer order.

Client libraries, lowest first (a folder may include its own headers and the
folders of a lower rank, never a higher or an equal one):

    Platform < core < Backend < Audio < Gameplay < Rendering < UI < Developers

Kavrin (the wallet client) includes only Platform; only UI, Developers and app
include Kavrin. Server code - Server/ and the in-process server core
Platform/GameServer/Embedded/ - is included by no client library (only by
Server, app, tests, bench and fuzz); the core includes only Platform, and
Server only Platform, core and Backend. ServerApp (the standalone
server that hosts them on a port) is server code too.

Inside Platform each folder is a layer of its own, ranked by what it needs
(PLATFORM_RANK, lowest first; the same rule: own headers and lower ranks
only, so Platform/Tasks may not include Platform/UI). The in-process server
core Platform/GameServer/Embedded/ counts as part of GameServer. A Platform
folder missing from the table fails the check until it is given its rank.

The test doubles (testing/) are included only by tests, bench and fuzz; they
may include any layer.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository)
"""
import pathlib
import re
import sys

RANK = {
    "Platform": 0,
    "core": 1,
    "Backend": 2,
    "Audio": 3,
    "Gameplay": 4,
    "Rendering": 5,
    "UI": 6,
    "Developers": 7,
}
# The Platform layers, lowest first, ranked by what their code includes: each
# includes only folders of a lower rank.
PLATFORM_RANK = {
    # The bottom: the log, texts (formatting, collation, hex digits), the world's context.
    "Log": 0,
    "Text": 0,
    "Context": 0,
    # On the log: coroutines and the scheduler, the device, the JSON records.
    "Tasks": 1,
    "Device": 1,
    "Json": 1,
    # On those: the services and the bus (with the subscription type), preferences, data assets.
    "Services": 2,
    "Prefs": 2,
    "Data": 2,
    # On the services: the game-server client (its notices hand out subscriptions), the engine
    # (objects, components, frames), analytics, the stores.
    "GameServer": 3,
    "Engine": 3,
    "Analytics": 3,
    "Purchasing": 3,
    # On the engine: the HTTP client, the UI toolkit, audio; cloud services on analytics.
    "Http": 4,
    "UI": 4,
    "Audio": 4,
    "Cloud": 4,
    # On HTTP and the UI toolkit: the network transport, content, tweens.
    "Net": 5,
    "Content": 5,
    "Tween": 5,
    # On content: 2D rendering.
    "Render2D": 6,
}
EMBEDDED = "Platform/GameServer/Embedded/"
TESTING = "testing"
TEST_CODE = {"tests", "bench", "fuzz"}
UNRESTRICTED = {"app", "tests", "bench", "fuzz", TESTING}
KAVRIN_USERS = {"UI", "Developers", "app", "tests", "bench", "fuzz"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def top(path):
    return path.split("/", 1)[0]


def is_server(path):
    return top(path) in ("Server", "ServerApp") or path.startswith(EMBEDDED)


def platform_layer(path):
    """The Platform layer of a path under Platform/ (None for a path elsewhere)."""
    parts = path.split("/")
    return parts[1] if parts[0] == "Platform" and len(parts) > 2 else None


def platform_violation(source, target):
    """Why a Platform source may not include a Platform target (None when it may)."""
    src, dst = platform_layer(source), platform_layer(target)
    for layer in (src, dst):
        if layer not in PLATFORM_RANK:
            return f"Platform/{layer} has no rank (add it to PLATFORM_RANK in scripts/check-layers.py)"
    if src == dst or PLATFORM_RANK[dst] < PLATFORM_RANK[src]:
        return None
    return (f"Platform/{src} (rank {PLATFORM_RANK[src]}) may not include Platform/{dst} "
            f"(rank {PLATFORM_RANK[dst]}): a Platform layer includes only lower ranks")


def violation(source, target):
    """Why `source` may not include `target` (None when it may)."""
    src, dst = top(source), top(target)
    if dst == TESTING and src not in TEST_CODE and src != TESTING:
        return "the test doubles (testing/) are included only by tests, bench and fuzz"
    if src in UNRESTRICTED:
        return None
    if is_server(target) and not is_server(source):
        return "server code is used by no client library"
    if source.startswith(EMBEDDED) and dst != "Platform":
        return "the in-process server core includes only Platform"
    if src == "Platform" and dst == "Platform":
        return platform_violation(source, target)
    if src == "Server":
        if dst in ("Server", "Platform", "core", "Backend"):
            return None
        return "Server includes only Platform, core and Backend"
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
    return f"{src} may not include {dst} (the layer order is Platform < core < Backend < Audio < Gameplay < Rendering < UI < Developers)"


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
            if not (root / target).exists() and top(target) not in RANK and top(target) not in ("Kavrin", "Server", TESTING):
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

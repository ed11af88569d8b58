#!/usr/bin/env python3
"""Process figures of the client: the cold start to the login screen beside the bare process
(`gorvane --help`) in pairs run one after the other, and the memory a long session keeps (peak
resident memory after many battles or sign-in cycles against after one). Prints Markdown tables.

    scripts/bench-process.py build/release/app/gorvane [startup|battles|signins ...]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
MAIN_JOB = (ROOT / "app/scripts/main-job.txt").read_text()
LOGIN = "wait-screen Authentication\n"
# From home: one training battle against the computer and back home.
BATTLE = """click HomeScreen/Buttons/BattleArenaButton
wait-screen BattleLobby
wait-overlay gone
click BattleLobbyScreen/TrainingMatchButton
wait-screen Battle
wait-overlay gone
play-until BattleResult BattleScreen/Hud/CommandBar/AttackGroup/Attack BattleScreen/Targets/Target_npc-*
wait 1s
click BattleResultScreen/ContinueButton
wait-screen BattleLobby
wait-overlay gone
click BattleLobbyScreen/TopBar/HomeButton
wait-screen HomeScene
wait-overlay gone
"""
# From home: sign out through the settings popup and in again as the same guest.
SIGN_IN_AGAIN = """click HomeScreen/TopBar/SettingsButton
wait-screen Settings
wait-overlay gone
click Settings:SettingsScreen/Panel/LogoutButton
wait-screen Authentication
wait-overlay gone
click AuthenticationScreen/BottomArea/PlayAsGuestButton
wait 1s
click AuthenticationScreen/ConsentPopup/ContinueButton
wait-screen Pregame
wait 2s
click PregameScreen/HomeButton
wait-screen HomeScene
wait-overlay gone
"""


def run(binary, args, script=None):
    """Runs the client once on a fresh user data folder: (wall seconds, peak RSS in KiB, output)."""
    user = tempfile.mkdtemp(prefix="gorvane-bench-")
    script_file = None
    try:
        if script is not None:
            script_file = Path(user) / "script.txt"
            script_file.write_text(script)
            args = args + ["--strict", "--script", str(script_file)]
        env = dict(os.environ, GORVANE_USER_DATA=user)
        # GNU time reports the peak of the client alone (a child forked from this script would
        # count this script's own memory from before its exec).
        peak_file = Path(user) / "peak.txt"
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(peak_file), binary] + args,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
        wall = time.perf_counter() - start
        out = proc.stdout.decode(errors="replace")
        if proc.returncode != 0:
            raise SystemExit(f"{binary} {' '.join(args)} failed ({proc.returncode}):\n"
                             + out[-2000:])
        return wall, int(peak_file.read_text().split()[-1]), out
    finally:
        shutil.rmtree(user, ignore_errors=True)


def ms(seconds):
    return f"{seconds * 1000:.1f} ms"


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def startup(binary, pairs=25):
    bare, login, ratios = [], [], []
    for _ in range(pairs):
        b = run(binary, ["--help"])
        s = run(binary, [], LOGIN)
        bare.append(b)
        login.append(s)
        ratios.append(s[0] / b[0])
    print(f"{pairs} pairs, each the bare process then the cold start, one after the other:\n")
    print("| | wall time, min | median | max | peak memory, max |")
    print("|---|---|---|---|---|")
    for name, rows in (("bare process (`gorvane --help`)", bare),
                       ("cold start to the login screen", login)):
        walls = [r[0] for r in rows]
        print(f"| {name} | {ms(min(walls))} | {ms(statistics.median(walls))} | "
              f"{ms(max(walls))} | {mib(max(r[1] for r in rows))} |")
    print(f"| cold start over bare process, per pair | {min(ratios):.2f}x | "
          f"{statistics.median(ratios):.2f}x | {max(ratios):.2f}x | |")


def growth(binary, name, step, counts):
    rows = []
    for count in counts:
        wall, rss, _ = run(binary, [], MAIN_JOB + step * (count - 1))
        rows.append((count, rss, wall))
    print(f"| {name} | peak memory | wall time |")
    print("|---|---|---|")
    for count, rss, wall in rows:
        print(f"| {count} | {mib(rss)} | {wall:.1f} s |")
    first, last = rows[0], rows[-1]
    per = (last[1] - first[1]) / 1024 / (last[0] - first[0])
    print(f"\nGrowth from {first[0]} to {last[0]}: {per:.3f} MiB per {name.rstrip('s')}.")


def main_with(argv):
    binary = argv[0]
    what = argv[1:] or ["startup", "battles", "signins"]
    for item in what:
        if item == "startup":
            startup(binary)
        elif item == "battles":
            growth(binary, "battles", BATTLE, [1, 11, 51])
        elif item == "signins":
            growth(binary, "sign-ins", SIGN_IN_AGAIN, [1, 11, 51])
        print()


if __name__ == "__main__":
    main_with(sys.argv[1:])

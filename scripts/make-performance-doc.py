#!/usr/bin/env python3
"""Runs the benchmarks of an optimised build and writes docs/PERFORMANCE.md from
docs/PERFORMANCE.md.in: each line `@@figures NAME@@` of the template becomes the figures of that
run (the other lines are kept as they are).

    scripts/make-performance-doc.py BUILD_DIR [--quick]

Figures:
  process      the client's cold start beside the bare process, and memory over a long session
               (scripts/bench-process.py)
  json         record decoding beside simdjson's DOM parse, in pairs in one process
  bench_NAME   every benchmark of bench/bench_NAME.cpp (medians of 5 repetitions)
  load         the game server under load beside the reference server, its memory after the
               load and idle sockets held (scripts/run-load-bench.sh; LOAD_SECONDS, LOAD_CLIENTS,
               IDLE and RSS_WAIT in the environment choose the run, `--quick` a short one)
  load-same-accounts
               the server's memory after a load against its idle figure once it holds that load's
               accounts (the same load run first and waited out; SAME_ACCOUNTS_CLIENTS, default
               "100 500"), and the resident memory per account it holds
  load-heap    what the server's heap holds 30 s after a load, by kind, beside a fresh server's
               (scripts/heap-after-load.sh under heaptrack; HEAP_CLIENTS, default 500)
"""
import io
import json
import os
import platform
import re
import statistics
import subprocess
import sys
from contextlib import redirect_stdout
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "scripts"))
import importlib.util  # noqa: E402

spec = importlib.util.spec_from_file_location("bench_process", ROOT / "scripts/bench-process.py")
bench_process = importlib.util.module_from_spec(spec)
spec.loader.exec_module(bench_process)


def run_benchmark(binary, *args):
    out = subprocess.run([str(binary), "--benchmark_format=json", *args], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    return json.loads(out)["benchmarks"]


def time_text(value, unit):
    ns = value * {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[unit]
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.2f} µs"
    return f"{ns:.1f} ns"


def bench_table(binary):
    rows = run_benchmark(binary, "--benchmark_repetitions=5",
                         "--benchmark_report_aggregates_only=true")
    lines = ["| benchmark | real time | CPU time | throughput |", "|---|---|---|---|"]
    for row in rows:
        if row.get("aggregate_name") != "median":
            continue
        rate = ""
        if "items_per_second" in row:
            rate = f"{row['items_per_second'] / 1e6:.2f} M items/s"
        elif "bytes_per_second" in row:
            rate = f"{row['bytes_per_second'] / 1e6:.0f} MB/s"
        unit = row.get("time_unit", "ns")
        lines.append(f"| `{row['run_name']}` | {time_text(row['real_time'], unit)} | "
                     f"{time_text(row['cpu_time'], unit)} | {rate} |")
    return "\n".join(lines)


def json_pairs(binary, processes=5, repetitions=5):
    """The decode and simdjson's parse in turns in one loop (bench_json's Paired benchmarks):
    each repetition gives both figures of the same stretch of time."""
    pairs = {"roster": "PairedRoster", "action output": "PairedActionOutput"}
    ratios = {name: [] for name in pairs}
    times = {name: ([], []) for name in pairs}
    for _ in range(processes):
        rows = run_benchmark(binary, f"--benchmark_repetitions={repetitions}",
                             "--benchmark_filter=^Paired")
        for row in rows:
            if row.get("run_type") != "iteration":
                continue
            for name, benchmark in pairs.items():
                if row["run_name"] == benchmark:
                    ratios[name].append(row["decode_ns"] / row["simdjson_ns"])
                    times[name][0].append(row["decode_ns"])
                    times[name][1].append(row["simdjson_ns"])
    lines = [f"{processes} processes x {repetitions} repetitions; in each repetition the decode "
             "and simdjson's parse of the same text take turns, each timed on its own:\n",
             "| document | decode, median | simdjson parse, median | ratio min | median | max | "
             "pairs above 3x |", "|---|---|---|---|---|---|---|"]
    for name in pairs:
        r = ratios[name]
        lines.append(f"| {name} | {time_text(statistics.median(times[name][0]), 'ns')} | "
                     f"{time_text(statistics.median(times[name][1]), 'ns')} | {min(r):.2f}x | "
                     f"{statistics.median(r):.2f}x | {max(r):.2f}x | "
                     f"{sum(1 for x in r if x > 3)} of {len(r)} |")
    return "\n".join(lines)


def load_figures(quick, same_accounts=False):
    """The network load run of scripts/run-load-bench.sh, as tables."""
    seconds = os.environ.get("LOAD_SECONDS", "5" if quick else "15")
    clients = os.environ.get("LOAD_CLIENTS", "10 100 500").split()
    env = dict(os.environ, IDLE=os.environ.get("IDLE", "2000 10000"),
               RSS_WAIT=os.environ.get("RSS_WAIT", "30 60"))
    if same_accounts:
        clients = os.environ.get("SAME_ACCOUNTS_CLIENTS", "100 500").split()
        env.update(IDLE="0", SAME_ACCOUNTS=seconds)
    out = subprocess.run([str(ROOT / "scripts/run-load-bench.sh"), seconds, *clients], check=True,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                         env=env).stdout

    def fields(line):
        return dict(re.findall(r"([\w/]+)=([\d.]+)", line))

    loads, memory, idle = [], [], []
    current = {}
    for line in out.splitlines():
        if line.startswith("server:"):
            current = {"server": fields(line)}
        elif line.startswith("reference:"):
            current["reference"] = fields(line)
            loads.append(current)
        elif line.startswith("server rss:"):
            memory.append((current["server"]["clients"], re.findall(r"(\w+)=(\d+)KiB", line)))
        elif line.startswith("idle="):
            idle.append(fields(line))
    if same_accounts:
        return memory_table(memory, f"{seconds} s per count, the same load first, in this run: "
                            "the server's resident memory (MiB) on a fresh server, once it "
                            "holds the load's accounts (idle), around the load with those "
                            "accounts, and the last figure over the idle one:")
    lines = [f"{seconds} s per count, in this run:\n",
             "| N | server requests/s | reference requests/s | ratio | server p50 / p99 | "
             "reference p50 / p99 | p99 ratio | failures |", "|---|---|---|---|---|---|---|---|"]
    for row in loads:
        a, b = row["server"], row["reference"]
        lines.append(
            f"| {a['clients']} | {float(a['requests/s']):,.0f} | {float(b['requests/s']):,.0f} | "
            f"{float(a['requests/s']) / float(b['requests/s']):.2f}x | "
            f"{float(a['p50']):.1f} / {float(a['p99']):.1f} ms | "
            f"{float(b['p50']):.1f} / {float(b['p99']):.1f} ms | "
            f"{float(a['p99']) / float(b['p99']):.1f}x | {a['failures']} / {b['failures']} |")
    if memory:
        lines += ["", memory_table(memory, "The server's resident memory (MiB) around each load, "
                                   "and the last figure over the idle one:")]
    if idle:
        lines += ["", "Idle sockets held with heartbeats on a fresh server:", "",
                  "| sockets | connected / failed | server RSS before / held | per socket | "
                  "pong p50 / p99 |", "|---|---|---|---|---|"]
        for row in idle:
            lines.append(
                f"| {int(row['idle']):,} | {row['connected']} / {row['failed']} | "
                f"{int(row.get('server_rss_before', 0)) / 1024:.1f} / "
                f"{int(row.get('server_rss_held', 0)) / 1024:.1f} MiB | "
                f"{float(row.get('per_socket', 0)):.1f} KiB | "
                f"{float(row['p50']):.2f} / {float(row['p99']):.2f} ms |")
    return "\n".join(lines)


def heap_figures(quick):
    """The server's heap by kind after a load (scripts/heap-after-load.sh), as a table."""
    seconds = os.environ.get("LOAD_SECONDS", "5" if quick else "15")
    clients = os.environ.get("HEAP_CLIENTS", "500")
    return subprocess.run([str(ROOT / "scripts/heap-after-load.sh"), seconds, clients, "30"],
                          check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout.rstrip()


def memory_table(memory, caption):
    """The "server rss:" figures of run-load-bench.sh, a row per client count."""
    names = [name for name, _ in memory[0][1]]
    heads = ["fresh server" if n == "fresh" else "idle (before)" if n == "before" else
             "at the end" if n == "at_end" else n.replace("s_later", " s after") for n in names]
    # A server that holds the load's accounts: what it holds over the fresh figure, per account.
    held = "fresh" in names
    lines = [caption, "", "| N | " + " | ".join(heads) + " | last / idle |" +
             (" held per account |" if held else ""),
             "|---|" + "---|" * (len(heads) + 1 + held)]
    for n, values in memory:
        kib = dict((name, int(v)) for name, v in values)
        last = int(values[-1][1])
        lines.append(f"| {n} | " + " | ".join(f"{int(v) / 1024:.1f}" for _, v in values) +
                     f" | {last / kib['before']:.2f}x |" +
                     (f" {(kib['before'] - kib['fresh']) / int(n):.1f} KiB |" if held else ""))
    return "\n".join(lines)


def process_figures(client):
    out = io.StringIO()
    with redirect_stdout(out):
        bench_process.main_with([str(client), "startup", "battles", "signins"])
    return out.getvalue().rstrip()


def machine():
    cpu = "unknown CPU"
    for line in Path("/proc/cpuinfo").read_text().splitlines():
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
    load = Path("/proc/loadavg").read_text().split()[0]
    cores = len([l for l in Path("/proc/cpuinfo").read_text().splitlines()
                 if l.startswith("processor")])
    return (f"Machine of this run: {cores} CPUs, \"{cpu}\", {platform.system()} "
            f"{platform.release()}; load average {load} when the run started.")


def main():
    quick = "--quick" in sys.argv[1:]
    build = Path([a for a in sys.argv[1:] if a != "--quick"][0])
    template = (ROOT / "docs/PERFORMANCE.md.in").read_text().splitlines()
    out = []
    for line in template:
        if line.strip() == "@@machine@@":
            out.append(machine())
        elif line.startswith("@@figures ") and line.endswith("@@"):
            name = line[len("@@figures "):-2]
            print(f"running {name} ...", file=sys.stderr)
            if name == "process":
                out.append(process_figures(build / "app/gorvane"))
            elif name == "json":
                out.append(json_pairs(build / "bench/bench_json"))
            elif name == "load":
                out.append(load_figures(quick))
            elif name == "load-same-accounts":
                out.append(load_figures(quick, same_accounts=True))
            elif name == "load-heap":
                out.append(heap_figures(quick))
            else:
                out.append(bench_table(build / "bench" / name))
        else:
            out.append(line)
    (ROOT / "docs/PERFORMANCE.md").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Runs the benchmarks of an optimised build and writes docs/PERFORMANCE.md from
docs/PERFORMANCE.md.in: each line `@@figures NAME@@` of the template becomes the figures of that
run (the other lines are kept as they are).

    scripts/make-performance-doc.py BUILD_DIR

Figures:
  process      the client's cold start beside the bare process, and memory over a long session
               (scripts/bench-process.py)
  json         record decoding beside simdjson's DOM parse, in pairs in one process
  bench_NAME   every benchmark of bench/bench_NAME.cpp (medians of 5 repetitions)
"""
import io
import json
import platform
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
    """Each repetition of a decode beside the same repetition of simdjson's parse."""
    pairs = {"roster": ("DecodeRoster", "ReferenceSimdjsonParseRoster"),
             "action output": ("DecodeActionOutput", "ReferenceSimdjsonParseActionOutput")}
    ratios = {name: [] for name in pairs}
    times = {name: ([], []) for name in pairs}
    for _ in range(processes):
        # Interleaved: the repetitions of the benchmarks alternate, so a pair ran close in time.
        rows = run_benchmark(binary, f"--benchmark_repetitions={repetitions}",
                             "--benchmark_enable_random_interleaving=true",
                             "--benchmark_filter=^(Decode|ReferenceSimdjson)")
        by_name = {}
        for row in rows:
            if row.get("run_type") == "iteration":
                by_name.setdefault(row["run_name"], {})[row["repetition_index"]] = (
                    row["real_time"] * {"ns": 1, "us": 1e3, "ms": 1e6}[row.get("time_unit", "ns")])
        for name, (ours, reference) in pairs.items():
            for index in sorted(by_name[ours]):
                a, b = by_name[ours][index], by_name[reference][index]
                ratios[name].append(a / b)
                times[name][0].append(a)
                times[name][1].append(b)
    lines = [f"{processes} processes x {repetitions} repetitions, interleaved; each repetition "
             "of the decode beside the same repetition of simdjson's parse:\n",
             "| document | decode, median | simdjson parse, median | ratio min | median | max | "
             "pairs above 3x |", "|---|---|---|---|---|---|---|"]
    for name in pairs:
        r = ratios[name]
        lines.append(f"| {name} | {time_text(statistics.median(times[name][0]), 'ns')} | "
                     f"{time_text(statistics.median(times[name][1]), 'ns')} | {min(r):.2f}x | "
                     f"{statistics.median(r):.2f}x | {max(r):.2f}x | "
                     f"{sum(1 for x in r if x > 3)} of {len(r)} |")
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
    build = Path(sys.argv[1])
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
            else:
                out.append(bench_table(build / "bench" / name))
        else:
            out.append(line)
    (ROOT / "docs/PERFORMANCE.md").write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints the benchmark results as one Markdown table: every figure beside its floor and the ratio.

Within one benchmark program, a benchmark whose name holds "Floor" is a floor. Every other benchmark is
compared with the floor named in its label ("floor=BM_SomeFloor"), or else with the last floor that the
program registered before it. Medians of the repetitions are used when present; a "positions" counter
(the solver's searches) is shown after the name."""
import json
import os
import platform
import sys


def load(path):
    with open(path) as f:
        data = json.load(f)
    rows = {}
    order = []
    for b in data.get("benchmarks", []):
        if b.get("error_occurred"):
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        name = b.get("run_name", b["name"])
        if name not in rows:
            order.append(name)
        # A median replaces a single run.
        if name not in rows or b.get("aggregate_name") == "median":
            rows[name] = b
    return data.get("context", {}), [(n, rows[n]) for n in order]


def to_us(b):
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[b.get("time_unit", "ns")]
    return b["real_time"] * scale


def main(paths):
    context = None
    print("| benchmark | time (µs) | floor | floor time (µs) | ratio |")
    print("|---|---:|---|---:|---:|")
    for path in paths:
        ctx, rows = load(path)
        context = context or ctx
        program = os.path.basename(path).rsplit(".", 1)[0]
        floors = {n: b for n, b in rows if "Floor" in n.split("/")[0]}
        last_floor = None
        for name, b in rows:
            if name in floors:
                last_floor = name
                continue
            label = b.get("label", "")
            wanted = None
            for part in label.split():
                if part.startswith("floor="):
                    wanted = part[len("floor="):]
            floor = None
            if wanted:
                floor = next((f for f in floors if f == wanted or f.split("/")[0] == wanted), None)
            floor = floor or last_floor
            t = to_us(b)
            # The solver's benchmarks count the positions its searches expanded.
            if "positions" in b:
                name = f"{name} ({int(b['positions'])} positions)"
            if floor:
                ft = to_us(floors[floor])
                print(f"| {program}: {name} | {t:.1f} | {floor} | {ft:.1f} | {t / ft:.2f} |")
            else:
                print(f"| {program}: {name} | {t:.1f} | — | — | — |")
    if context:
        print()
        print(f"Measured on {context.get('host_name', platform.node())}: {context.get('num_cpus')} CPUs at "
              f"{context.get('mhz_per_cpu')} MHz, {platform.platform()}, {context.get('date', '')}.")


if __name__ == "__main__":
    main(sys.argv[1:])

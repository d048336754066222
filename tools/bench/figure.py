#!/usr/bin/env python3
"""One row of the bench table from rounds of a measure and its baseline, run in turn: the
median of each side, the median of the per-round ratios with their spread (min-max), and the
number of rounds. A round's ratio compares the two runs that shared its moment of the
machine's load, so a load that comes and goes weighs on both alike.
  figure.py <rows> <notes> <label> <unit> <goal> <mine> <base> <baseline name>
<mine> and <base> hold one number a line, line i of each from round i; <goal> is "<= x",
">= x" or "-". Appends the row (tab-separated) to <rows>; when the spread is wider than the
goal's margin (its distance from 1.00), or the goal lies inside the spread, appends a line
saying so to <notes>: that figure cannot tell whether the goal is met."""
import statistics
import sys


def numbers(path):
    with open(path) as f:
        return [float(line) for line in f if line.strip()]


def text(value, unit):
    return f"{value:.1f} {unit}" if unit else f"{value:.1f}"


def main():
    rows, notes, label, unit, goal, mine_path, base_path, base_name = sys.argv[1:9]
    mine, base = numbers(mine_path), numbers(base_path)
    n = min(len(mine), len(base))
    pairs = [(m, b) for m, b in zip(mine[:n], base[:n]) if b > 0]
    if not pairs:
        with open(rows, "a") as f:
            f.write(f"{label}\tno figure\t{base_name}\t-\t{goal}\t-\t0\n")
        return
    ratios = [m / b for m, b in pairs]
    mid = statistics.median(ratios)
    low, high = min(ratios), max(ratios)
    with open(rows, "a") as f:
        f.write(
            f"{label}\t{text(statistics.median(m for m, _ in pairs), unit)}\t"
            f"{base_name} {text(statistics.median(b for _, b in pairs), unit)}\t"
            f"{mid:.2f}\t{goal}\t{low:.2f}-{high:.2f}\t{len(pairs)}\n")
    parts = goal.split()
    if len(parts) != 2:
        return
    target = float(parts[1])
    margin = abs(target - 1.0)
    why = []
    if high - low > margin:
        why.append(f"its spread {high - low:.2f} is wider than the goal's margin {margin:.2f}")
    if low < target < high:
        why.append(f"the goal {target:.2f} lies inside it")
    if why:
        with open(notes, "a") as f:
            f.write(f"{label}: {' and '.join(why)}; over {len(pairs)} rounds this figure "
                    "cannot tell whether the goal is met\n")


if __name__ == "__main__":
    main()

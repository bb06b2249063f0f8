#!/usr/bin/env python3
"""The table of bench/compare_commit.sh: RUNS/<side>/<bench>/<round>/out for
the sides old, one (KORVALE_THREADS=1) and default. A row is a printed line
with a figure; rows are matched by their words (numbers aside) and their
place among lines of the same words. A row's figure is its first rate (a
unit ending in /s), else its first time (s, ms, us or ns)."""
import os
import re
import statistics
import sys

NUM = re.compile(r'[-+]?\d+(?:\.\d+)?(?:e[-+]?\d+)?')
SIDES = ('old', 'one', 'default')


def rows(path):
    seen, out = {}, {}
    for line in open(path, errors='replace'):
        figs = [(float(m.group()), line[m.end():].split()[0] if line[m.end():].split() else '')
                for m in NUM.finditer(line)]
        if not figs:
            continue
        words = ' '.join(NUM.sub('#', line).split())
        n = seen[words] = seen.get(words, -1) + 1
        out[(words, n)] = (line.strip(), figs)
    return out


def figure(figs):
    for i, (_, unit) in enumerate(figs):
        if unit.endswith('/s') and unit[0] != 's':
            return i, True
    for i, (_, unit) in enumerate(figs):
        if unit.rstrip(',').split('/')[0] in ('s', 'ms', 'us', 'ns'):
            return i, False
    return None, None


def main(runs, benches):
    for b in benches:
        sides, loads = {}, []
        for side in SIDES:
            d = os.path.join(runs, side, b)
            sides[side] = []
            for r in sorted(os.listdir(d)) if os.path.isdir(d) else []:
                if os.path.exists(os.path.join(d, r, 'out')):
                    sides[side].append(rows(os.path.join(d, r, 'out')))
                loads.append(float(open(os.path.join(d, r, 'load')).read()))
        if not sides['old']:
            continue
        print(f'== {b} ({len(sides["old"])} rounds, load {min(loads):.1f}-{max(loads):.1f})')
        for key, (line, figs) in sides['old'][0].items():
            i, rate = figure(figs)
            if i is None:
                continue
            med = []
            for side in SIDES:
                v = [run[key][1][i][0] for run in sides[side] if key in run and len(run[key][1]) > i]
                med.append(statistics.median(v) if v else float('nan'))
            ratio = [(med[0] / m if rate else m / med[0]) if m and med[0] else float('nan') for m in med[1:]]
            print(f'  {line[:60]:60s} {figs[i][1][:12]:12s} {med[0]:10.4g} | {med[1]:10.4g} {ratio[0]:5.2f}x'
                  f' | {med[2]:10.4g} {ratio[1]:5.2f}x')
        counts = []
        for side in ('old', 'one'):
            p = os.path.join(runs, side, b, '1', 'steps')
            counts.append(open(p).read().split() if os.path.exists(p) else [])
        for k, (a, c) in enumerate(zip(*counts)):
            print(f'  step call {k + 1}: {int(a):,} instructions old, {int(c):,} now ({int(c) / int(a):.3f}x)')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2:])

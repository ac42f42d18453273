#!/usr/bin/python3
"""Bias and spread of the multi-site fit against a known truth.

Five stations of De Bilt's climate on a line at 0, 1, 2, 4 and 7 units run
as a group (vork-multisite) with latent correlations exp(-d / 6) (0.31 to
0.85) in every month and variable; 30 years of their daily files become the
records of the fit (vork-stats --calm, then vork-stats --multisite). Over
the seeds, per month and variable: the mean of fitted - true (bias), the
pairs' standard deviation over the seeds (spread), the share of single
values within 0.05 of the truth, and the share an unbiased fit of the same
spread would reach (each pair's errors normal, of mean 0 and the pair's
standard deviation over the seeds): with --window 1, the noise floor of a
month's own estimate.

  bench/multisite_fit_seeds.py [BUILD_DIR] [SEEDS] [FIT OPTIONS...]
  bench/multisite_fit_seeds.py build/release 11,12,13,14,15,16,17,18 --refine .
"""
import math
import os
import statistics as st
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else 'build/release')
seeds = [int(s) for s in (sys.argv[2] if len(sys.argv) > 2 else '1,2,3,4').split(',')]
options = ' '.join(sys.argv[3:])
PLACE = [0, 1, 2, 4, 7]
VARIABLES = ['occurrence', 'amount', 'tmax', 'tmin', 'radiation']


def truth(a, b):
    return math.exp(-abs(PLACE[a] - PLACE[b]) / 6)


def sh(cmd, cwd):
    r = subprocess.run(cmd, shell=True, cwd=cwd, capture_output=True, text=True)
    if r.returncode:
        sys.exit(cmd + '\n' + r.stderr)


def group(d, years, prefix):
    lists, run = [[], [], []], []
    for i in range(5):
        n = 'S%d' % (i + 1)
        control = '%4d%4d%4d%4d%4d%4d%4d%4d' % (years, 1981, 1, 1, 0, 0, i + 1, 0)
        with open(f'{d}/{n}.SIT', 'w') as f:
            f.write(f'{n}\n\n\n{control}\n'
                    '   52.10    5.18    1.00    2.00   10.00    0.75    1.30    0.50\n')
        for k, name in enumerate([n + '.SIT', f'{prefix}{i + 1}.WP1', f'{prefix}{i + 1}.WND']):
            lists[k].append(' %4d %-12s   52.10    5.18' % (i + 1, name))
        run.append(f'{n} {i + 1} {i + 1} {i + 1}')
    for name, lines in zip(['SITES.LST', 'WPM1.LST', 'WIND.LST'], lists):
        with open(f'{d}/{name}', 'w') as f:
            f.write('\n'.join(lines) + '\n')
    with open(f'{d}/VORKRUN.DAT', 'w') as f:
        f.write('\n'.join(run + ['END 0 0 0']) + '\n')
    with open(f'{d}/VORKFILE.DAT', 'w') as f:
        f.write('SITES     SITES.LST\nWPM1      WPM1.LST\nWIND      WIND.LST\n')


def daily_to_csv(src, dst):
    # The day-15 record holds its values one column earlier.
    out = ['date,radiation,tmax,tmin,precipitation']
    with open(src) as f:
        for line in f:
            line = line.rstrip('\r\n')
            y, m, d = int(line[2:6]), int(line[6:10]), int(line[10:14])
            c = 14 if len(line) > 69 else 15
            values = [line[c + 6 * k:c + 6 * k + 6].strip() for k in range(4)]
            out.append('%04d-%02d-%02d,' % (y, m, d) + ','.join(values))
    with open(dst, 'w') as f:
        f.write('\n'.join(out) + '\n')


errors = {}  # (variable, month) -> {(a, b): [fitted - true, ...]}
with tempfile.TemporaryDirectory() as tmp:
    for seed in seeds:
        t, fit = f'{tmp}/{seed}/truth', f'{tmp}/{seed}/fit'
        os.makedirs(t)
        os.makedirs(fit)
        sh(f"'{build}/vork-stats' --calm '{ROOT}/examples/data/europe-2000-2009/de-bilt.csv' T.WP1 T.WND", t)
        for i in range(1, 6):
            sh(f'cp T.WP1 T{i}.WP1 && cp T.WND T{i}.WND', t)
        group(t, 30, 'T')
        rows = ['month,variable,station_a,station_b,latent']
        for m in range(1, 13):
            for v in VARIABLES:
                rows += [f'{m},{v},S{a + 1},S{b + 1},{truth(a, b):.4f}' for a in range(5) for b in range(a + 1, 5)]
        with open(t + '/TRUTH.csv', 'w') as f:
            f.write('\n'.join(rows) + '\n')
        sh(f"'{build}/vork-multisite' --seed {seed} TRUTH.csv > /dev/null", t)
        table = ['station,records,wpm1']
        for i in range(1, 6):
            daily_to_csv(f'{t}/S{i}.DLY', f'{fit}/R{i}.csv')
            sh(f"'{build}/vork-stats' --calm R{i}.csv F{i}.WP1 F{i}.WND", fit)
            table.append(f'S{i},R{i}.csv,F{i}.WP1')
        with open(fit + '/TABLE.csv', 'w') as f:
            f.write('\n'.join(table) + '\n')
        group(fit, 300, 'F')
        sh(f"'{build}/vork-stats' --multisite {options} TABLE.csv LATENT.csv 2> /dev/null", fit)
        with open(fit + '/LATENT.csv') as f:
            for line in f.read().split('\n')[1:]:
                if line:
                    m, v, a, b, x = line.split(',')
                    a, b = int(a[1:]) - 1, int(b[1:]) - 1
                    errors.setdefault((v, int(m)), {}).setdefault((a, b), []).append(float(x) - truth(a, b))

print(f'{len(seeds)} seeds, fit options: {options or "(none)"}')
print('%-15s' % '' + ''.join('%7s' % ('m%d' % m) for m in range(1, 13)) + '    all')
for v in VARIABLES:
    bias, spread, within, every, floor = [], [], [], [], []
    for m in range(1, 13):
        pairs = errors[(v, m)]
        values = [x for xs in pairs.values() for x in xs]
        every += values
        bias.append(st.mean(values))
        spread.append(st.mean(st.pstdev(xs) for xs in pairs.values()))
        within.append(sum(abs(x) <= 0.05 for x in values) / len(values))
        floor.append(st.mean(math.erf(0.05 / (st.stdev(xs) * math.sqrt(2)))
                             if len(xs) > 1 and st.stdev(xs) > 0 else 1.0 for xs in pairs.values()))
    total_within = sum(abs(x) <= 0.05 for x in every) / len(every)
    print('%-15s' % (v + ' bias') + ''.join('%+7.3f' % x for x in bias) + '%+7.3f' % st.mean(every))
    print('%-15s' % '  spread' + ''.join('%7.3f' % x for x in spread))
    print('%-15s' % '  in 0.05' + ''.join('%7.2f' % x for x in within) + '%7.2f' % total_within)
    print('%-15s' % '  if unbiased' + ''.join('%7.2f' % x for x in floor) + '%7.2f' % st.mean(floor))

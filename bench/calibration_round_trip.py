#!/usr/bin/python3
"""Round trip of the single-station calibration: known rain rows -> vork ->
daily records -> vork-stats -> rows again.

For a statistics file (the truth), vork runs YEARS years per seed at a
De Bilt-like site; its daily file becomes the record that vork-stats
calibrates (as a user would: vork-stats --calm RECORD.csv OUT.WP1 OUT.WND).
Per month it prints the truth's PW/D and PW/W, the calibrated ones (mean and
spread over the seeds), the records' own P(W|W) and wet days, and the
records' P(W|W) over each set of rows' PW/W: where a month's neighbours have
rows alike, the share of wet draws that reach 1 mm, which the records never
see directly (the blending with unlike neighbours moves it, above 1 too).

  bench/calibration_round_trip.py BUILD_DIR WPM1_FILE [YEARS] [SEEDS]
  bench/calibration_round_trip.py build/dev examples/run/TROPIC.WP1 30,300,1000 1,2,3
"""
import csv
import os
import statistics as st
import subprocess
import sys
import tempfile

build = os.path.abspath(sys.argv[1])
truth = os.path.abspath(sys.argv[2])
years_list = [int(y) for y in (sys.argv[3] if len(sys.argv) > 3 else '30,300').split(',')]
seeds = [int(s) for s in (sys.argv[4] if len(sys.argv) > 4 else '1,2,3').split(',')]
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def sh(cmd, cwd):
    r = subprocess.run(cmd, shell=True, cwd=cwd, capture_output=True, text=True)
    if r.returncode:
        sys.exit(cmd + '\n' + r.stderr)


def rows(path):
    out = {}
    for line in open(path):
        tag = line[72:].strip()
        if tag in ('PW/D', 'PW/W'):
            out[tag] = [float(line[6 * k:6 * k + 6]) for k in range(12)]
    return out


def round_trip(d, years, seed):
    os.makedirs(d)
    # Years past 9999 do not fit the daily file's year field.
    control = '%4d%4d%4d%4d%4d%4d%4d%4d' % (years, 1981 if years <= 8000 else 1, 1, 1, 0, 0, seed, 0)
    with open(f'{d}/S1.SIT', 'w') as f:
        f.write(f'S1\n\n\n{control}\n   52.10    5.18    1.00    2.00   10.00    0.75    1.30    0.50\n')
    for name, file in [('SITES.LST', 'S1.SIT'), ('WPM1.LST', 'T.WP1'), ('WIND.LST', 'T.WND')]:
        with open(f'{d}/{name}', 'w') as f:
            f.write(' %4d %-12s   52.10    5.18\n' % (1, file))
    with open(f'{d}/VORKRUN.DAT', 'w') as f:
        f.write('S1 1 1 1\nEND 0 0 0\n')
    with open(f'{d}/VORKFILE.DAT', 'w') as f:
        f.write('SITES     SITES.LST\nWPM1      WPM1.LST\nWIND      WIND.LST\n')
    sh(f"cp '{truth}' T.WP1 && cp '{ROOT}/examples/run/SEATTLE.WND' T.WND && '{build}/vork' > /dev/null", d)
    # The day-15 record holds its values one column earlier.
    with open(f'{d}/S1.DLY') as src, open(f'{d}/R.csv', 'w') as dst:
        dst.write('date,radiation,tmax,tmin,precipitation\n')
        for line in src:
            line = line.rstrip('\r\n')
            y, m, day = int(line[2:6]), int(line[6:10]), int(line[10:14])
            c = 14 if len(line) > 69 else 15
            values = [line[c + 6 * k:c + 6 * k + 6].strip() for k in range(4)]
            dst.write('%04d-%02d-%02d,' % (y, m, day) + ','.join(values) + '\n')
    os.remove(f'{d}/S1.DLY')
    sh(f"'{build}/vork-stats' --calm --report REP.csv R.csv F.WP1 F.WND", d)
    report = list(csv.DictReader(open(f'{d}/REP.csv')))[:12]
    return (rows(f'{d}/F.WP1'), [float(r['obs_p_wet_wet']) for r in report],
            [float(r['obs_wet_days']) for r in report])


def line(label, values, fmt='%7.3f'):
    print('%-24s' % label + ''.join(fmt % v for v in values))


T = rows(truth)
print(f'{os.path.basename(truth)}, seeds {",".join(map(str, seeds))}')
line('month', range(1, 13), '%7d')
line('truth PW/D', T['PW/D'])
line('truth PW/W', T['PW/W'])
with tempfile.TemporaryDirectory() as tmp:
    for years in years_list:
        runs = [round_trip(f'{tmp}/{years}_{s}', years, s) for s in seeds]
        print(f'-- {years} years')
        for tag in ('PW/D', 'PW/W'):
            fitted = [[r[0][tag][m] for r in runs] for m in range(12)]
            line(f'  fitted {tag} mean', [st.mean(x) for x in fitted])
            if len(seeds) > 1:
                line(f'  fitted {tag} spread', [st.stdev(x) for x in fitted])
        pww = [st.mean(r[1][m] for r in runs) for m in range(12)]
        line('  records P(W|W)', pww)
        line('  records wet days', [st.mean(r[2][m] for r in runs) for m in range(12)])
        line('  P(W|W) / truth PW/W', [pww[m] / T['PW/W'][m] for m in range(12)])
        line('  P(W|W) / fitted PW/W', [st.mean(r[1][m] / r[0]['PW/W'][m] for r in runs)
                                     for m in range(12)])

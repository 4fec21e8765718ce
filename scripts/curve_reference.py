#!/usr/bin/env python3
"""Independent reference of the run analysis: corrections, screening, Levenberg-Marquardt fit, Ct and verdict.

A plain transcription of the analysis rules, kept apart from the C++ library, so that the benchmark can check the
library's Ct and verdicts on the same fixture. Python floats are IEEE 754 doubles; pow and log are the C library's
(math module). Division by zero, pow and log outside their domain follow C's IEEE results (inf, NaN), because the
rules rely on them. Every sum runs in index order.

Input: the benchmark fixture (one run per 16 lines in curve-index order; a line is a panel and the 40 working-list
values at the fortieth reading; '#' and blank lines skipped). Default settings: crosstalk 0.02, gain 1, test mode 0.
Output per analysed curve: "row <run> <index> <Ct> <verdict> <P> <L> <S> <40 analysed values>" with the doubles
as %.17g.
"""
import math
import sys

INF = float("inf")
NAN = float("nan")
INT_MAX = 2147483647
INT_MIN = -2147483648
NONE = 705

# Dual panels: panel, FAM component, HEX component; the closing row of three 705 is part of the table.
PANEL_CHANNELS = [
    (13, 41, 42), (14, 43, 44), (31, 45, 46), (32, 47, 48), (33, 49, 50), (37, 51, 52), (38, 53, 54),
    (57, 58, 59), (68, 69, 70), (71, 72, 73), (75, 76, 77), (83, 84, 85), (86, 87, 88), (90, 91, 92),
    (93, 94, 95), (97, 98, 99), (101, 102, 103), (105, 106, 107), (109, 110, 111), (112, 113, 114),
    (122, 123, 124), (134, 135, 136), (155, 156, 157), (158, 159, 160), (183, 184, 185), (186, 187, 188),
    (193, 194, 195), (234, 235, 236), (237, 238, 239), (NONE, NONE, NONE),
]


# ---- C semantics -------------------------------------------------------------------------------------------

def div(a, b):
    try:
        return a / b
    except ZeroDivisionError:
        if a == 0 or math.isnan(a):
            return NAN
        return math.copysign(INF, a) * math.copysign(1.0, b)


def is_odd_integer(b):
    return math.isfinite(b) and b == math.floor(b) and math.fmod(b, 2.0) != 0


def cpow(a, b):
    try:
        return math.pow(a, b)
    except ValueError:
        if a == 0 and b < 0:
            if math.copysign(1.0, a) < 0 and is_odd_integer(b):
                return -INF
            return INF
        return NAN
    except OverflowError:
        if a < 0 and is_odd_integer(b):
            return -INF
        return INF


def clog(a):
    if math.isnan(a) or a < 0:
        return NAN
    if a == 0:
        return -INF
    return math.log(a)


def trunc_int(x):
    """Truncation toward zero into a 32-bit int; NaN gives 0, out of range saturates."""
    if math.isnan(x):
        return 0
    if x >= INT_MAX:
        return INT_MAX
    if x <= INT_MIN:
        return INT_MIN
    return int(x)


def wrap32(x):
    return (x + 2 ** 31) % 2 ** 32 - 2 ** 31


def seq_sum(values):
    s = 0.0
    for v in values:
        s = s + v
    return s


# ---- Core helpers ------------------------------------------------------------------------------------------

def get_ct_value(curve, fallback, n):
    t = curve[0] + n
    result = fallback if n == 40 else 0.0
    for i in range(1, 40):
        if curve[i] > t:
            crossing = i + div(t - curve[i - 1], curve[i] - curve[i - 1])
            result = math.floor(crossing * 100 + 0.5) / 100
            break
    return result


# ---- The fitter --------------------------------------------------------------------------------------------

def mean(values):
    return div(seq_sum(values), float(len(values)))


def line_fit(xs, ys):
    mx = mean(xs)
    my = mean(ys)
    num = 0.0
    den = 0.0
    for x, y in zip(xs, ys):
        num = num + (x - mx) * (y - my)
        den = den + (x - mx) * (x - mx)
    slope = div(num, den)
    return slope, my - slope * mx


def sq_line_residuals(xs, ys, slope, intercept):
    s = 0.0
    for x, y in zip(xs, ys):
        e = slope * x + intercept - y
        s = s + e * e
    return s


def sq_about_mean(ys):
    m = mean(ys)
    s = 0.0
    for y in ys:
        s = s + (y - m) * (y - m)
    return s


def f_model(x, A, B, C, D):
    return A + div(B, 1.0 + cpow(div(x, C), D))


def f_second(t, B, C, D):
    u = div(t, C)
    q = 1.0 + cpow(u, D)
    first = div(2.0 * B * (D * D) * cpow(u, 2.0 * D - 2.0), C * C * (q * q * q))
    second = div(B * D * (D - 1.0) * cpow(u, D - 2.0), C * C * (q * q))
    return first - second


def determinant(a):
    n = len(a)
    if n < 1:
        return 0.0
    if n == 1:
        return a[0][0]
    total = 0.0
    for j in range(n):
        minor = [row[:j] + row[j + 1:] for row in a[1:]]
        entry = a[0][j] if j % 2 == 0 else -a[0][j]
        total = total + entry * determinant(minor)
    return total


def inverse(a):
    """The inverse as adjugate / determinant, or None when |det| <= 1e-9."""
    n = len(a)
    d = determinant(a)
    if abs(d) <= 1.0e-9:
        return None
    adj = [[0.0] * n for _ in range(n)]
    for i in range(n):
        for j in range(n):
            minor = [row[:j] + row[j + 1:] for k, row in enumerate(a) if k != i]
            c = determinant(minor)
            adj[j][i] = c if (i + j) % 2 == 0 else -c
    return [[div(adj[i][j], d) for j in range(n)] for i in range(n)]


class Fitter:
    def __init__(self, y):
        self.x = [float(i + 1) for i in range(40)]
        self.y = list(y)
        self.peak = 0.0
        self.best_r2 = 0.0
        self.r2_seg1 = 0.0
        self.r2_seg2 = 0.0
        self.diff = [0.0] * 39
        self.diff_flag = [0] * 39
        self.diff_flag_sum = 0
        self.diff2 = [0.0] * 38
        self.diff2_flag = [0] * 38

    def fix_abnorm(self):
        if self.y[38] == 0:
            self.y[38] = self.y[37]
        if self.y[39] == 0:
            self.y[39] = self.y[38]

    def sudden_change(self):
        steps = [abs(trunc_int(self.y[i + 1] - self.y[i])) for i in range(39)]
        return max(steps) > 10000

    def negative(self):
        low = min(self.y)
        slope, intercept = line_fit(self.x, self.y)
        if self.y[39] - low < 100:
            return True
        r2 = 1.0 - div(sq_line_residuals(self.x, self.y, slope, intercept), sq_about_mean(self.y))
        return (r2 > 0.95 and slope < 10) or r2 > 0.999

    def no_rising_run(self):
        self.diff = [self.y[i + 1] - self.y[i] for i in range(39)]
        self.diff_flag = [0] * 39
        for j in range(4, 37):
            if self.diff[j] > 0 and self.diff[j + 1] > 0 and self.diff[j + 2] > 0:
                self.diff_flag[j] = self.diff_flag[j + 1] = self.diff_flag[j + 2] = 1
        self.diff_flag_sum = sum(self.diff_flag)
        if self.diff_flag_sum == 0 and self.diff[37] > 0 and self.diff[38] > 0:
            self.diff_flag[37] = self.diff_flag[38] = 1
            self.diff_flag_sum = sum(self.diff_flag)
        return self.diff_flag_sum == 0

    def no_bend(self):
        self.diff2 = [self.y[i + 2] - 2 * self.y[i + 1] + self.y[i] for i in range(38)]
        self.diff2_flag = [0] * 38
        flat_end = self.diff[37] <= 20 and self.diff[38] <= 20

        def up(j):
            return j <= 37 and self.diff2[j] > 0

        for j in range(4, 37):
            if flat_end:
                if up(j):
                    self.diff2_flag[j] = 1
            else:
                if up(j) and up(j + 1):
                    self.diff2_flag[j] = self.diff2_flag[j + 1] = 1
                if up(j) and not up(j + 1) and up(j + 2) and self.diff[j + 2] > self.diff[j]:
                    self.diff2_flag[j] = self.diff2_flag[j + 2] = 1
        any_set = sum(self.diff2_flag) > 0
        if not any_set and self.diff2[37] > 0:
            self.diff2_flag[37] = 1
            any_set = True
        return not any_set

    def two_lines(self):
        best = None
        for k in range(1, 39):
            parts = []
            for lo, hi in ((0, k), (k, 39)):
                xs, ys = self.x[lo:hi + 1], self.y[lo:hi + 1]
                slope, intercept = line_fit(xs, ys)
                parts.append((sq_line_residuals(xs, ys, slope, intercept), sq_about_mean(ys), slope))
            (sse1, sst1, _), (sse2, sst2, slope2) = parts
            r2 = 1.0 - div(sse1 + sse2, sst1 + sst2)
            candidate = (r2, 1.0 - div(sse1, sst1), 1.0 - div(sse2, sst2), slope2)
            if best is None or (not math.isnan(r2) and (math.isnan(best[0]) or r2 > best[0])):
                best = candidate
        r2, self.r2_seg1, self.r2_seg2, slope2 = best
        return (r2 > 0.95 and slope2 < 10) or r2 > 0.999

    def fit_one(self, mode, s):
        w = [self.y[i] if i > s else (self.y[s] if mode == 0 else self.y[s + 1]) for i in range(40)]
        A, B, C, D = w[0], 2.0 * (w[39] - w[0]), 40.0, 1.0
        lam = 1.0e9
        inv_m = [[0.0] * 4 for _ in range(4)]
        e = 0.0
        fresh = True
        first = True
        J = r = H = g = None
        for _ in range(500):
            if fresh:
                J = []
                r = []
                for i in range(40):
                    x = self.x[i]
                    u = div(x, C)
                    uD = cpow(u, D)
                    q = 1.0 + uD
                    J.append([1.0, div(1.0, q), div(B * D * x * cpow(u, D - 1.0), C * C * (q * q)),
                              div(-B * clog(u) * uD, q * q)])
                    r.append(w[i] - (A + div(B, q)))
                H = [[seq_sum(J[i][a] * J[i][b] for i in range(40)) for b in range(4)] for a in range(4)]
                g = [seq_sum(J[i][a] * r[i] for i in range(40)) for a in range(4)]
                if first:
                    e = seq_sum(ri * ri for ri in r)
                fresh = False
            first = False
            damped = [[H[a][b] + lam if a == b else H[a][b] for b in range(4)] for a in range(4)]
            candidate = inverse(damped)
            if candidate is not None:
                inv_m = candidate
            delta = [seq_sum(inv_m[a][b] * g[b] for b in range(4)) for a in range(4)]
            tA, tB, tC, tD = A + delta[0], B + delta[1], C + delta[2], D + delta[3]
            e_trial = seq_sum((w[i] - f_model(self.x[i], tA, tB, tC, tD)) ** 2 for i in range(40))
            if e_trial == e:
                break
            if e_trial < e:
                A, B, C, D, e = tA, tB, tC, tD, e_trial
                lam = lam / 10
                fresh = True
            else:
                lam = lam * 10
        return A, B, C, D

    def lm(self, mode, b, fits):
        self.peak = 0.0
        self.best_r2 = 0.0
        r2_total = {}
        r2_logistic = {}
        params = {}
        for s in range(b, 38):
            key = (mode, s)
            if key not in fits:
                fits[key] = self.fit_one(mode, s)
            A, B, C, D = params[s] = fits[key]
            slope, intercept = line_fit(self.x[b - 1:s + 1], self.y[b - 1:s + 1])
            sse_line = sq_line_residuals(self.x[b - 1:s + 1], self.y[b - 1:s + 1], slope, intercept)
            sse_fit = seq_sum((f_model(self.x[i], A, B, C, D) - self.y[i]) ** 2 for i in range(s + 1, 40))
            sst_s = sq_about_mean(self.y[s + 1:40])
            sst_all = sq_about_mean(self.y[b - 1:40])
            r2_total[s] = 1.0 - div(sse_line + sse_fit, sst_all)
            r2_logistic[s] = 1.0 - div(sse_fit, sst_s)
        best = b
        for s in range(b + 1, 38):
            v = r2_total[s]
            if not math.isnan(v) and (math.isnan(r2_total[best]) or v > r2_total[best]):
                best = s
        self.best_r2 = r2_total[best]
        A, B, C, D = params[best]
        out = [f_model(self.x[i], A, B, C, D) for i in range(40)]
        curv = [f_second(1.0 + 0.1 * n, B, C, D) for n in range(391)]
        for c in curv:
            if c > self.peak:
                self.peak = c
        T = 0.8 * self.peak
        ct = 0.0
        if T > 0:
            for n in range(391):
                if curv[n] >= T:
                    ct = 1.0 + 0.1 * n
                    break
        if ct <= 12.0:
            for j in range(4, 38):
                if self.diff2[j] > 0:
                    self.diff2_flag[j] = 1
        n = trunc_int(ct)
        if n <= 7:
            window = range(3, n + 4)
        elif n <= 33:
            window = range(n - 4, n + 4)
        else:
            window = range(n - 4, 38)
        F1 = any(self.diff_flag[p] == 1 for p in window)
        F2 = any(self.diff2_flag[p] == 1 for p in window)
        R, L, P = r2_total[best], r2_logistic[best], self.peak
        aux = (R, L, P)
        y0 = self.y[best + mode]
        zeros = [0.0] * 40
        if R > 0.95 and L > 0.95 and P <= 1000:
            if not F1 or not F2:
                return 41.0, zeros, aux
            if B < 0:
                return 41.0, zeros, aux
            if 0 < ct <= 5:
                return 41.0, zeros, aux
            if ct <= 20 and self.diff_flag_sum <= 5:
                return 0.0, zeros, aux
            if 5 < ct < 30 and (P < 5 or self.y[39] - y0 < 200):
                return 41.0, zeros, aux
            if 30 <= ct <= 40 and (P <= 0 or self.y[39] - y0 < 100):
                return 41.0, zeros, aux
            return ct, out, aux
        result = ct
        if R <= 0.95 or L <= 0.95:
            out, result = list(self.y), 0.0
        if P > 1000 and R < 0.99:
            out, result = list(self.y), 0.0
        return result, out, aux


# ---- One curve, one run ------------------------------------------------------------------------------------

def fit_curve(v):
    """Screening and fits on the corrected curve v: (Ct after refinement, new v, P, L, S)."""
    y = [float(v[10]) if m < 10 else float(v[m]) for m in range(40)]
    F = Fitter(y)
    F.fix_abnorm()
    P = L = S = 0.0
    if F.sudden_change():
        return 0.0, [0] * 40, P, L, S
    if F.negative():
        return 41.0, [0] * 40, P, L, S
    if F.no_rising_run():
        return 0.0, [0] * 40, P, L, S
    if F.no_bend():
        return 0.0, [0] * 40, P, L, S
    if F.two_lines():
        return 41.0, [0] * 40, P, L, S
    S = F.r2_seg1 + F.r2_seg2
    fits = {}
    ct = 0.0
    out = None
    for mode in (0, 1):
        F.lm(mode, 1, fits)
        p1, r1 = F.peak, F.best_r2
        ct, out, aux = F.lm(mode, 10, fits)
        if F.best_r2 <= r1 or F.peak <= p1:
            ct, out, aux = F.lm(mode, 1, fits)
        _, L, P = aux
        if ct != 0:
            break
    new_v = [trunc_int(o) for o in out] if ct != 0 else [0] * 40
    if 0 < ct <= 40:
        ct = get_ct_value(out, ct, 40)
    return ct, new_v, P, L, S


def accept(ct, P, L, S, m):
    amp = m[39] - m[0]
    if P < 10:
        return 0.0
    if P < 17 and ct < 10:
        return 0.0
    if amp < 120:
        ct = 0.0
    suspect = ((amp < 350 and ct < 32) or (amp < 500 and ct < 29) or (amp < 650 and ct < 25)
               or (amp < 800 and ct < 15) or (amp < 1000 and ct < 10))
    if suspect and (L < 0.993 or (S > 1.9 and P < 17)):
        return 0.0
    if ct == 0 or ct == 41:
        return ct
    prev = m[0]
    n_flat = n_mid = n_plateau = 0
    for j in range(9, 38):
        if abs(m[j] - m[j + 1]) < 1.0e-8:
            n_flat += 1
            r = div(m[j + 1] - m[0], m[39] - m[0])
            if abs(prev - m[j + 1]) < 1.0e-8:
                if 0.3 < r < 0.7:
                    n_mid += 1
            elif 0.2 < r < 0.8 or r == 1.0:
                prev = m[j + 1]
                n_plateau += 1
    if n_flat > 24 and abs(m[39] - m[38]) < 1.0e-8:
        return 0.0
    if n_mid > 2:
        return 0.0
    if n_plateau > 0:
        if L < 0.9945:
            return 0.0
    elif S > 1.9 and P < 17:
        return 0.0
    return ct


def crosstalk(v, o, k):
    if wrap32(o[39] - o[8]) > 500:
        for l in range(10, 40):
            v[l] = trunc_int(float(v[l]) - k * (float(o[l]) - float(o[9])))


def analyse_run(panels, work, crosstalk_k=0.02, gain=1.0, test_mode=0):
    copy = [list(w) for w in work]
    rows = []
    for i in (15, 7, 14, 6, 13, 5, 12, 4, 11, 3, 10, 2, 9, 1, 8, 0):
        copy[i][:40] = work[i][:40]
        p = panels[i]
        if p == NONE:
            continue
        dual = next((row for row in PANEL_CHANNELS if row[0] == p), None)
        if dual is not None:
            q = dual[1] if i < 8 else dual[2]
        elif i < 8:
            q = p
        else:
            continue
        v = work[i]
        before = list(v[:40])
        if any(row[2] == q for row in PANEL_CHANNELS):
            crosstalk(v, work[i - 8] if i >= 8 else copy[i + 8], crosstalk_k)
        if i < 8 and any(row[1] == q for row in PANEL_CHANNELS):
            crosstalk(v, work[i + 8], crosstalk_k)
        g = 1.0 if test_mode != 0 else gain
        for l in range(40):
            v[l] = trunc_int(float(v[l]) * g)
        ct, fitted, P, L, S = fit_curve(v)
        v[:40] = fitted
        m = [float(x) for x in before]
        ct = accept(ct, P, L, S, m)
        verdict = 0 if 5 < ct < 35 else 1
        if ct < 0.1:
            v[:40] = [0] * 40
            ct = 0.0
        low = min([v[0]] + v[10:40])
        for l in range(40):
            v[l] = wrap32(v[l] - low)
        rows.append((i, ct, verdict, P, L, S, list(v[:40])))
    return rows


def main():
    lines = []
    with open(sys.argv[1]) as f:
        for number, text in enumerate(f, 1):
            text = text.strip()
            if not text or text.startswith("#"):
                continue
            fields = text.split()
            if len(fields) < 41:
                sys.exit("line %d: %d numbers, 41 needed" % (number, len(fields)))
            try:
                lines.append([int(x) for x in fields[:41]])
            except ValueError:
                sys.exit("line %d: not a number" % number)
    if not lines or len(lines) % 16:
        sys.exit("%d curve lines: not whole runs of 16" % len(lines))
    for run in range(len(lines) // 16):
        chunk = lines[run * 16:(run + 1) * 16]
        rows = analyse_run([c[0] for c in chunk], [c[1:] for c in chunk])
        for i, ct, verdict, P, L, S, v in rows:
            print("row %d %d %.17g %d %.17g %.17g %.17g %s" % (run, i, ct, verdict, P, L, S,
                                                               " ".join(str(x) for x in v)))


if __name__ == "__main__":
    main()

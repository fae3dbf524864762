#!/usr/bin/python3
# Generates usa_map_data.inc, the built-in map of the United States, from
# the state boundaries of the Digital Chart of the World as Debian's
# gmt-dcw package ships them (/usr/share/gmt-dcw/dcw-gmt.nc, read with
# python3-h5py; licence in LICENSE.dcw beside this file).  Run once with
# Debian's /usr/bin/python3; the tables are committed and the package is
# not needed at run time.
#
# Layout of the tables: 1562 points in 75 polylines; polylines 1-24 (points
# 1-961) are the outline of the 48 contiguous states (coasts and borders,
# two of them small closed island outlines), polyline 1 of 44 points;
# polylines 25-75 (points 962-1562) are the boundaries between states.
#
# The method: each state's largest rings are thinned, each edge is told
# outline or internal by whether a point just outside it lies in another
# state, runs of edges of each kind are chained, merged or split to the
# layout's polyline counts, and every polyline is thinned (least-area
# points first) to its share of the point budget.
import os
import h5py
import numpy as np

STATES = ("AL AR AZ CA CO CT DC DE FL GA IA ID IL IN KS KY LA MA MD ME MI MN MO MS MT NC ND NE NH NJ NM NV NY "
          "OH OK OR PA RI SC SD TN TX UT VA VT WA WI WV WY").split()
OUTLINE_LINES, OUTLINE_POINTS, FIRST_POINTS = 24, 961, 44
INNER_LINES, INNER_POINTS = 51, 601


def rings(f, code):
    lon, lat = f["US%s_lon" % code], f["US%s_lat" % code]
    x = lon[:].astype(np.int64)
    y = lat[:].astype(np.int64)
    lx = lon.attrs["min"][0] + x / lon.attrs["scale"][0] - 360.0
    ly = lat.attrs["min"][0] + y / lat.attrs["scale"][0]
    cut = np.where(x == 65535)[0].tolist() + [len(x)]
    out = []
    for a, b in zip(cut[:-1], cut[1:]):
        if b - a > 3:
            out.append(np.column_stack([lx[a + 1:b], ly[a + 1:b]]))
    return out


def area(r):
    x, y = r[:, 0], r[:, 1]
    return 0.5 * abs(np.dot(x, np.roll(y, -1)) - np.dot(y, np.roll(x, -1)))


def douglas_peucker(p, tol):
    keep = np.zeros(len(p), bool)
    keep[0] = keep[-1] = True
    stack = [(0, len(p) - 1)]
    while stack:
        a, b = stack.pop()
        if b <= a + 1:
            continue
        d = p[b] - p[a]
        seg = p[a + 1:b] - p[a]
        n = np.hypot(*d)
        dist = np.abs(seg[:, 0] * d[1] - seg[:, 1] * d[0]) / n if n > 0 else np.hypot(seg[:, 0], seg[:, 1])
        k = int(np.argmax(dist))
        if dist[k] > tol:
            m = a + 1 + k
            keep[m] = True
            stack += [(a, m), (m, b)]
    return p[keep]


def thin_to(p, k):
    # Removes the point of least triangle area until k points remain.
    p = [tuple(v) for v in p]
    if len(p) <= k:
        return p
    while len(p) > k:
        best, at = None, 1
        for i in range(1, len(p) - 1):
            (x0, y0), (x1, y1), (x2, y2) = p[i - 1], p[i], p[i + 1]
            a = abs((x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0))
            if best is None or a < best:
                best, at = a, i
        del p[at]
    return p


def densify_to(p, k):
    # Splits the longest segment until k points: short lines get points too.
    p = [tuple(v) for v in p]
    while len(p) < k:
        i = max(range(len(p) - 1), key=lambda j: np.hypot(p[j + 1][0] - p[j][0], p[j + 1][1] - p[j][1]))
        p.insert(i + 1, ((p[i][0] + p[i + 1][0]) / 2, (p[i][1] + p[i + 1][1]) / 2))
    return p


def inside(pt, ring):
    x, y = pt
    xs, ys = ring[:, 0], ring[:, 1]
    xj, yj = np.roll(xs, 1), np.roll(ys, 1)
    c = ((ys > y) != (yj > y)) & (x < (xj - xs) * (y - ys) / np.where(yj == ys, 1e-300, yj - ys) + xs)
    return bool(np.count_nonzero(c) % 2)


def length(p):
    p = np.asarray(p)
    return float(np.sum(np.hypot(*np.diff(p, axis=0).T))) if len(p) > 1 else 0.0


def main():
    f = h5py.File("/usr/share/gmt-dcw/dcw-gmt.nc", "r")
    state_rings = {}
    islands = []
    for s in STATES:
        rs = sorted(rings(f, s), key=area, reverse=True)
        main_ring = douglas_peucker(rs[0], 0.01)
        state_rings[s] = main_ring
        islands += [(area(r), s, douglas_peucker(r, 0.01)) for r in rs[1:3]]
    boxes = {s: (r[:, 0].min(), r[:, 0].max(), r[:, 1].min(), r[:, 1].max()) for s, r in state_rings.items()}

    def near(pt, ring, tol):
        a, b = ring[:-1], ring[1:]
        d = b - a
        t = np.clip(((pt - a) * d).sum(1) / np.maximum((d * d).sum(1), 1e-18), 0, 1)
        q = a + d * t[:, None]
        return np.min(np.hypot(*(q - pt).T)) < tol

    def neighbour(pt, own):
        # The state whose boundary passes within 0.05 degrees (rivers
        # between states leave gaps a point test would fall into).
        for s, r in state_rings.items():
            b = boxes[s]
            if s != own and b[0] - 0.1 <= pt[0] <= b[1] + 0.1 and b[2] - 0.1 <= pt[1] <= b[3] + 0.1 and \
                    near(pt, r, 0.05):
                return s
        return None

    outline_runs, inner_runs = [], []
    for s in STATES:
        r = state_rings[s]
        if np.allclose(r[0], r[-1]):
            r = r[:-1]
        n = len(r)
        kinds = []
        for i in range(n):
            a, b = r[i], r[(i + 1) % n]
            kinds.append(neighbour((a + b) / 2, s))
        # Start the walk where the kind changes, so runs do not wrap.
        start = next((i for i in range(n) if kinds[i] != kinds[i - 1]), 0)
        run, kind = [r[start]], kinds[start]
        for j in range(n):
            i = (start + j) % n
            if kinds[i] != kind:
                (outline_runs if kind is None else inner_runs).append((s, kind, run))
                run, kind = [r[i]], kinds[i]
            run.append(r[(i + 1) % n])
        (outline_runs if kind is None else inner_runs).append((s, kind, run))
    # Each shared boundary once: from the state earlier in the list.
    inner = [np.array(run) for s, o, run in inner_runs if s < o and len(run) >= 2]
    outline = [np.array(run) for s, o, run in outline_runs if len(run) >= 2]

    def fit(lines, count):
        lines = list(lines)
        while len(lines) > count:  # join the two lines whose ends lie closest
            best = None
            for i in range(len(lines)):
                for j in range(len(lines)):
                    if i == j:
                        continue
                    for ri in (False, True):
                        for rj in (False, True):
                            a = lines[i][0] if ri else lines[i][-1]
                            b = lines[j][-1] if rj else lines[j][0]
                            d = np.hypot(*(a - b))
                            if best is None or d < best[0]:
                                best = (d, i, j, ri, rj)
            d, i, j, ri, rj = best
            a = lines[i][::-1] if ri else lines[i]
            b = lines[j][::-1] if rj else lines[j]
            joined = np.vstack([a, b[1:] if d < 1e-6 else b])
            lines = [p for k, p in enumerate(lines) if k not in (i, j)] + [joined]
        while len(lines) < count:  # split the longest
            lines.sort(key=length, reverse=True)
            p = lines.pop(0)
            h = len(p) // 2
            lines += [p[:h + 1], p[h:]]
        return sorted(lines, key=length, reverse=True)

    def budget(lines, total, first=None):
        L = [length(p) for p in lines]
        fixed = 0 if first is None else first
        rest = total - fixed
        share = [max(2, int(rest * l / sum(L[1 if first else 0:]))) for l in L]
        if first is not None:
            share[0] = first
        k = 1 if first else 0
        while sum(share) != total:
            i = k + (int(np.argmax(L[k:])) if sum(share) < total else int(np.argmax(share[k:])))
            share[i] += 1 if sum(share) < total else -1
        return [thin_to(p, c) if len(p) >= c else densify_to(p, c) for p, c in zip(lines, share)], share

    big_islands = sorted(islands, key=lambda t: t[0], reverse=True)[:2]
    outline = fit(outline, OUTLINE_LINES - 2) + [isl[2] for isl in big_islands]
    inner = fit(inner, INNER_LINES)
    # Polyline 1 is the outline piece whose fair share of the points is
    # nearest the 44 it gets.
    total_length = sum(length(p) for p in outline)
    first = min(range(len(outline)), key=lambda k: abs(OUTLINE_POINTS * length(outline[k]) / total_length -
                                                     FIRST_POINTS))
    outline.insert(0, outline.pop(first))
    outline_pts, shares = budget(outline, OUTLINE_POINTS, FIRST_POINTS)
    inner_pts, _ = budget(inner, INNER_POINTS)
    lines = outline_pts + inner_pts
    counts = [len(p) for p in lines]
    assert len(lines) == 75 and counts[0] == FIRST_POINTS, counts
    assert sum(counts[:24]) == OUTLINE_POINTS and sum(counts) == 1562, (sum(counts[:24]), sum(counts))

    xs = [v[0] for p in lines for v in p]
    ys = [v[1] for p in lines for v in p]
    starts = [1]
    for c in counts:
        starts.append(starts[-1] + c)
    out = ["// Written by make_usa_map.py from the state boundaries of the Digital Chart",
           "// of the World (gmt-dcw, LGPL-3+; see LICENSE.dcw); do not edit.", ""]
    def table(name, kind, vals, fmt):
        out.append("constexpr %s %s[%d] = {" % (kind, name, len(vals)))
        for i in range(0, len(vals), 8):
            out.append("    " + ", ".join(fmt(v) for v in vals[i:i + 8]) + ",")
        out.append("};")
    table("usa_longitude", "float", xs, lambda v: "%.4ff" % v)
    table("usa_latitude", "float", ys, lambda v: "%.4ff" % v)
    table("usa_start", "int32_t", starts, lambda v: "%d" % v)
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "usa_map_data.inc"), "w") as g:
        g.write("\n".join(out) + "\n")


main()

#!/usr/bin/python3
# Generates usa_map_data.inc, the built-in map of the United States, from
# the state boundaries of the Digital Chart of the World as Debian's
# gmt-dcw package ships them (/usr/share/gmt-dcw/dcw-gmt.nc) and the Great
# Salt Lake of the GSHHG shorelines of gmt-gshhg-low
# (/usr/share/gmt-gshhg/binned_GSHHS_l.nc), both read with python3-h5py
# (licences in LICENSE.dcw beside this file).  Run once with Debian's
# /usr/bin/python3; the tables are committed and the packages are not
# needed at run time.
#
# Layout of the tables: 1562 points in 75 records (polylines).
# - 1-22: the outline of the 48 contiguous states as one path cut into
#   pieces that join end to start, from the Detroit River (-82.968, 42.315)
#   round the coasts and borders to Lake Superior's shore by the Pigeon
#   River (-89.797, 47.881); 44 points each except records 5 (23), 6 (36),
#   7 (42) and 22 (31).
# - 23, 24: two closed loops of the outline, the Great Salt Lake (14
#   points) and Long Island (23 points).
# - 25-73: the boundaries between the states, 2 to 44 points each, the
#   last three of 2, 7 and 3 points; the water border from the Pigeon
#   River back to Detroit, which the outline's path leaves out, is one of
#   them.
# - 74, 75: two closed squares of 1.5 degrees west of the coast, for
#   fifty = T.
#
# The method: each state's largest ring is thinned, each edge is told
# outline or internal by whether another state's boundary passes near it,
# the outline's runs are chained into one loop, which is cut at the two
# ends above, the internal runs are merged or split to the layout's
# counts, and every polyline is thinned (least-area points first) to its
# share of the point budget.
import os
import h5py
import numpy as np

STATES = ("AL AR AZ CA CO CT DC DE FL GA IA ID IL IN KS KY LA MA MD ME MI MN MO MS MT NC ND NE NH NJ NM NV NY "
          "OH OK OR PA RI SC SD TN TX UT VA VT WA WI WV WY").split()
START, END = (-82.968, 42.315), (-89.797, 47.881)
PATH_SIZES = [44, 44, 44, 44, 23, 36, 42] + [44] * 14 + [31]
LOOP_SIZES = (14, 23)
INNER_LINES, INNER_POINTS, LAST_SIZES = 49, 591, (2, 7, 3)
MOST = 44
SQUARES = [(-128.0, 48.5), (-127.0, 31.0)]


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


def great_salt_lake():
    """The Great Salt Lake: the lake (level 2) of the GSHHG low-resolution
    bin that holds it, whole in its bin."""
    f = h5py.File("/usr/share/gmt-gshhg/binned_GSHHS_l.nc", "r")
    size = f["Bin_size_in_minutes"][0] / 60.0
    across = f["N_bins_in_360_longitude_range"][0]
    first, count = f["Id_of_first_segment_in_a_bin"][:], f["N_segments_in_a_bin"][:]
    info, start = f["Embedded_npts_levels_exit_entry_for_a_segment"][:], f["Id_of_first_point_in_a_segment"][:]
    dx = f["Relative_longitude_from_SW_corner_of_bin"][:].astype(np.int64) & 0xffff
    dy = f["Relative_latitude_from_SW_corner_of_bin"][:].astype(np.int64) & 0xffff
    for b in range(len(first)):
        lon0, lat0 = (b % across) * size, 90 - (b // across + 1) * size
        for s in range(first[b], first[b] + count[b]):
            n, level, p = info[s] >> 9, (info[s] >> 6) & 7, start[s]
            x = lon0 + dx[p:p + n] / 65535 * size
            x = np.where(x > 180, x - 360, x)
            y = lat0 + dy[p:p + n] / 65535 * size
            if level == 2 and -114 < x.min() and x.max() < -111 and 40 < y.min() and y.max() < 42:
                return np.column_stack([x, y])
    raise SystemExit("the Great Salt Lake is not in the GSHHG file")


def closed(p, k):
    """A ring thinned to k - 1 points and closed by its first point."""
    p = [tuple(v) for v in p]
    if p[0] == p[-1]:
        p = p[:-1]
    # the point farthest from the first starts the thinning's run, so
    # that the ring is thinned through its far side too
    p = thin_to(p + [p[0]], k)
    return p[:-1] + [p[0]]


def chain(runs, start):
    """The runs joined into one loop: from the run nearest start, each
    next run the one whose end lies nearest, turned as it must go, until
    the loop's own start is nearer than any run left.  What is left is
    pieces of the boundaries between states the neighbour test missed
    (the bends of rivers), and is dropped."""
    runs = [np.array(r) for r in runs]
    at = min(range(len(runs)), key=lambda k: np.min(np.hypot(*(runs[k] - start).T)))
    loop = list(map(tuple, runs.pop(at)))
    while runs:
        end = np.array(loop[-1])
        best = min([(np.hypot(*(r[0] - end)), k, False) for k, r in enumerate(runs)] +
                   [(np.hypot(*(r[-1] - end)), k, True) for k, r in enumerate(runs)])
        d, k, turn = best
        if d > np.hypot(*(np.array(loop[0]) - end)):
            break
        r = runs.pop(k)
        r = r[::-1] if turn else r
        loop += list(map(tuple, r[1:] if d < 1e-6 else r))
    return loop


def arc_length(p):
    return length(np.array(p))


def cut_path(path, sizes):
    """The path thinned to the points the records hold and cut into them,
    each record starting at the end of the one before."""
    distinct = sum(sizes) - (len(sizes) - 1)
    path = thin_to(path, distinct)
    records, at = [], 0
    for n in sizes:
        records.append(path[at:at + n])
        at += n - 1
    assert at == len(path) - 1, (at, len(path))
    return records


def shares(lines, total):
    """Points for each line in proportion to its length, 2 to MOST each."""
    L = [max(length(np.array(p)), 1e-9) for p in lines]
    share = [min(MOST, max(2, int(total * l / sum(L)))) for l in L]
    while sum(share) != total:
        if sum(share) < total:
            k = max((k for k in range(len(lines)) if share[k] < MOST), key=lambda k: L[k] / share[k])
            share[k] += 1
        else:
            k = max((k for k in range(len(lines)) if share[k] > 2), key=lambda k: share[k] / L[k])
            share[k] -= 1
    return share


def resize(p, n):
    return thin_to(p, n) if len(p) >= n else densify_to(p, n)


def main():
    f = h5py.File("/usr/share/gmt-dcw/dcw-gmt.nc", "r")
    state_rings, all_rings = {}, {}
    for s in STATES:
        rs = sorted(rings(f, s), key=area, reverse=True)
        state_rings[s] = douglas_peucker(rs[0], 0.01)
        all_rings[s] = rs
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
        kinds = [neighbour((r[i] + r[(i + 1) % n]) / 2, s) for i in range(n)]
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

    # The outline: one loop, from the vertex nearest START the long way
    # round to the vertex nearest END; the short way back is the water
    # border through the lakes, kept with the boundaries.
    loop = chain([run for s, o, run in outline_runs if len(run) >= 2], np.array(START))
    if np.allclose(loop[0], loop[-1]):
        loop = loop[:-1]
    i0 = min(range(len(loop)), key=lambda k: np.hypot(loop[k][0] - START[0], loop[k][1] - START[1]))
    loop = loop[i0:] + loop[:i0]
    i1 = min(range(len(loop)), key=lambda k: np.hypot(loop[k][0] - END[0], loop[k][1] - END[1]))
    forward, back = loop[:i1 + 1], loop[i1:] + [loop[0]]
    if arc_length(forward) < arc_length(back):
        loop = [loop[0]] + loop[1:][::-1]
        i1 = len(loop) - i1
        forward, back = loop[:i1 + 1], loop[i1:] + [loop[0]]
    path = [START] + forward[1:-1] + [END]
    border = [END] + back[1:-1] + [START]
    # no jump across the country (the 49th parallel's pieces are the longest)
    assert max(np.hypot(*np.diff(np.array(path), axis=0).T)) < 10, 'a jump in the outline'
    records = cut_path(path, PATH_SIZES)

    # The two loops: the Great Salt Lake and Long Island (New York's ring
    # of greatest extent east of -74.1).
    lake = closed(great_salt_lake(), LOOP_SIZES[0])
    island = max((r for r in all_rings["NY"] if r[:, 0].min() > -74.1 and r[:, 1].max() < 41.2),
                 key=lambda r: r[:, 0].max() - r[:, 0].min())
    records += [lake, closed(douglas_peucker(island, 0.005), LOOP_SIZES[1])]

    # The boundaries: each shared boundary once (from the state earlier in
    # the list), joined or split to the count less the border's.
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

    inner = [np.array(run) for s, o, run in inner_runs if s < o and len(run) >= 2]
    inner = fit(inner, INNER_LINES - 1) + [np.array(border)]
    inner.sort(key=length, reverse=True)
    last, rest = inner[-len(LAST_SIZES):], inner[:-len(LAST_SIZES)]
    sizes = shares(rest, INNER_POINTS - sum(LAST_SIZES))
    records += [resize(p, n) for p, n in zip(rest, sizes)]
    records += [resize(p, n) for p, n in zip(last, LAST_SIZES)]

    for x, y in SQUARES:
        records.append([(x, y), (x + 1.5, y), (x + 1.5, y + 1.5), (x, y + 1.5), (x, y)])

    counts = [len(p) for p in records]
    assert len(records) == 75 and max(counts) <= MOST and min(counts) >= 2, counts
    assert counts[:22] == PATH_SIZES and tuple(counts[22:24]) == LOOP_SIZES, counts
    assert tuple(counts[70:73]) == LAST_SIZES and sum(counts) == 1562, counts

    xs = [v[0] for p in records for v in p]
    ys = [v[1] for p in records for v in p]
    starts = [1]
    for c in counts:
        starts.append(starts[-1] + c)
    out = ["// Written by make_usa_map.py from the state boundaries of the Digital Chart",
           "// of the World (gmt-dcw, LGPL-3+; see LICENSE.dcw) and the GSHHG shorelines",
           "// (gmt-gshhg-low, LGPL-3+); do not edit.", ""]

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

"""Partitioning around medoids, build and swap, vectorised in numpy: the
reference the golden table and the benchmark hold pam_ to."""
import numpy as np
def pam_ref(d, k):
    n = len(d)
    s = d.max(); big = np.float32(1.1).item()*s + 1
    med = []
    dnear = np.full(n, big)
    for _ in range(k):
        gain = np.maximum(dnear[None, :] - d, 0).sum(axis=1)
        gain[med] = -1
        j = n - 1 - np.argmax(gain[::-1])  # ties to the highest
        med.append(j); dnear = np.minimum(dnear, d[j])
    build = dnear.sum() / n
    while True:
        dm = d[med]  # k x n
        o = np.argsort(dm, axis=0, kind="stable")
        dn = dm[o[0], np.arange(n)]
        ds = dm[o[1], np.arange(n)] if k > 1 else np.full(n, big)
        best, pair = 1.0, None
        nonmed = [h for h in range(n) if h not in med]
        for h in nonmed:
            dh = d[h]
            for ii, i in enumerate(sorted(med)):
                served = d[i] == dn
                t = np.where(served, np.minimum(dh, ds) - dn, np.where(dh < dn, dh - dn, 0)).sum()
                if t < best: best, pair = t, (h, i)
        if best >= 0: break
        med.remove(pair[1]); med.append(pair[0])
    dn = d[med].min(axis=0)
    return build, dn.sum() / n, sorted(med)

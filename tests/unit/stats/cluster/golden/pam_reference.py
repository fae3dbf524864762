"""Partitioning around medoids, build and swap, vectorised in numpy: the
reference the golden table and the benchmark hold pam_ to.  Ties as the
engine breaks them: the build takes the highest-numbered best object, the
swap the first best (h, i) pair in object order."""
import numpy as np


def pam_ref(d, k):
    n = len(d)
    big = float(np.float32(1.1)) * d.max() + 1
    med = np.zeros(n, bool)
    dnear = np.full(n, big)
    for _ in range(k):
        gain = np.maximum(dnear[None, :] - d, 0).sum(axis=1)
        gain[med] = -1
        j = n - 1 - np.argmax(gain[::-1])
        med[j] = True
        dnear = np.minimum(dnear, d[j])
    build = dnear.sum() / n
    while k > 1:
        dm = d[med]
        o = np.argsort(dm, axis=0, kind="stable")
        cols = np.arange(n)
        dn, ds = dm[o[0], cols], dm[o[1], cols]
        best, pair = 1.0, None
        hs = np.flatnonzero(~med)
        for i in np.flatnonzero(med):
            served = d[i] == dn
            dh = d[hs]
            t = np.where(served, np.minimum(dh, ds) - dn, np.minimum(dh - dn, 0)).sum(axis=1)
            h = np.argmin(t)
            # the first pair in (h, i) order: a smaller h wins a tie
            if t[h] < best or (pair is not None and t[h] == best and hs[h] < pair[0]):
                best, pair = t[h], (hs[h], i)
        if best >= 0:
            break
        med[pair[1]], med[pair[0]] = False, True
    return build, d[med].min(axis=0).sum() / n, list(np.flatnonzero(med))

# Least trimmed squares and ellipsoid objectives of fixed subsets, computed
# with numpy's least squares and determinant, for genetic_test.cc.
# Usage: python3 make_subset_objectives.py > subset_objectives.txt
import numpy as np

x = np.array([1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0])
z = np.array([2.0, 1.0, 4.0, 3.0, 7.0, 5.0, 6.0, 9.0, 8.0, 2.5])
y = np.array([1.1, 2.3, 2.9, 4.2, 5.1, 5.8, 7.3, 30.0, 8.9, -20.0])
n = len(y)
design = np.column_stack([np.ones(n), x])

def lts(ind, h):
    rows = [i - 1 for i in ind]
    b = np.linalg.lstsq(design[rows], y[rows], rcond=None)[0]
    r2 = (y - design @ b) ** 2
    q = np.sort(r2)[h - 1]
    return np.mean(r2[r2 <= q * 1.00000000000001])

data = np.column_stack([x, z])

def mve(ind, k):
    s = data[[i - 1 for i in ind]]
    c = np.cov(s.T, bias=True)
    d = np.einsum('ij,jk,ik->i', data - s.mean(0), np.linalg.inv(c), data - s.mean(0))
    q = np.sort(d)[k - 1]
    return q ** 2 * np.linalg.det(c)

print("# kind h-or-k subset... objective")
for ind, h in [((1, 2), 6), ((1, 2, 3, 4, 5), 6), ((3, 7, 9), 8), ((2, 2, 6), 6), ((8, 10, 1, 5), 10)]:
    print("lts", h, " ".join(map(str, ind)), repr(lts(ind, h)))
for ind, k in [((1, 2, 3), 6), ((1, 3, 5, 7, 9), 6), ((2, 4, 6, 8, 10, 1), 8), ((4, 4, 9, 1), 10)]:
    print("mve", k, " ".join(map(str, ind)), repr(mve(ind, k)))

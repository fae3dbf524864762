#!/usr/bin/env python3
"""kmeans, pam and agnes beside their Python peers, in the same run:

- kmeans on 10^5 x 2 points, k = 5, from given centres, beside scikit-learn
  KMeans(n_clusters=5, init=centres, n_init=1, algorithm="lloyd");
- pam on 2000 points, k = 5, beside the vectorised numpy build and swap of
  tests/unit/stats/cluster/golden/pam_reference.py;
- agnes(method = "average") on 3000 points beside
  scipy.cluster.hierarchy.linkage(method="average").

Run by hand (timings are never checked by ctest):

    /usr/bin/python3 bench/cluster_analyses_side_by_side.py [--kelb build/host/kelb] [--rounds 3]

Each side runs as whole processes, the work and a baseline that only makes
the points (and, for the peer, imports its libraries), in alternating
rounds; a row's figure is the median processor time (user + system) of
work less baseline.  The results must agree or the script fails: the within-cluster sums to 1e-6 (the engine rounds
differences to single precision, as Hartigan and Wong do), the pam
objective to 1e-9, the sum of the agnes heights to 1e-9.  Peak resident
memory of each work process comes from /usr/bin/time.
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from timed_run import engine_options, rounds  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOLDEN = os.path.join(ROOT, "tests", "unit", "cluster", "golden")

# The points: deterministic, the same on both sides (S indexes from 1).
S_POINTS = {
    "kmeans": "i <- 1:100000\nx <- cbind(sin(i * 1.7) + 8 * (i %% 5), cos(i * 2.3) + 5 * (i %% 2))\n"
              "centres <- x[1:5, ]\n",
    "pam": "x <- cbind(sin(1:2000 * 1.3) + ((1:2000) %% 4), cos(1:2000 * 0.7) + ((1:2000) %% 3))\n",
    "agnes": "x <- cbind(sin(1:3000 * 1.9), cos(1:3000 * 1.1), sin(1:3000 * 0.3))\n",
}
S_WORK = {
    "kmeans": "k <- kmeans(x, centres, iter.max = 100)\ncat(format(sum(k$withinss), digits = 15), \"\\n\")\n",
    "pam": "p <- pam(x, 5)\ncat(format(p$objective[2], digits = 15), \"\\n\")\n",
    "agnes": "a <- agnes(x)\ncat(format(sum(a$height), digits = 15), \"\\n\")\n",
}
P_POINTS = {
    "kmeans": "import numpy as np\nfrom sklearn.cluster import KMeans\ni = np.arange(1, 100001)\n"
              "x = np.column_stack([np.sin(i * 1.7) + 8 * (i % 5), np.cos(i * 2.3) + 5 * (i % 2)])\n"
              "centres = x[:5]\n",
    "pam": "import sys\nsys.path.insert(0, GOLDEN_DIR)\nimport numpy as np\nfrom pam_reference import pam_ref\n"
           "from scipy.spatial.distance import pdist, squareform\ni = np.arange(1, 2001)\n"
           "x = np.column_stack([np.sin(i * 1.3) + i % 4, np.cos(i * 0.7) + i % 3])\n",
    "agnes": "import numpy as np\nfrom scipy.cluster.hierarchy import linkage\ni = np.arange(1, 3001)\n"
             "x = np.column_stack([np.sin(i * 1.9), np.cos(i * 1.1), np.sin(i * 0.3)])\n",
}
P_WORK = {
    "kmeans": "k = KMeans(n_clusters=5, init=centres, n_init=1, algorithm='lloyd', max_iter=100).fit(x)\n"
              "print(repr(k.inertia_))\n",
    "pam": "print(repr(pam_ref(squareform(pdist(x)), 5)[1]))\n",
    "agnes": "print(repr(linkage(x, 'average')[:, 2].sum()))\n",
}
TOLERANCE = {"kmeans": 1e-6, "pam": 1e-9, "agnes": 1e-9}
TARGET = {"kmeans": 3, "pam": 2, "agnes": 5}
TITLE = {"kmeans": "kmeans 10^5 x 2, k = 5", "pam": "pam 2000 x 2, k = 5", "agnes": "agnes average, 3000 x 3"}


def main():
    a, env = engine_options(__doc__.split("\n")[0], ROOT)
    work = tempfile.mkdtemp()
    failed = False
    print("work                       engine s  peer s  ratio target  eng MB  peer MB  results")
    for name in ["kmeans", "pam", "agnes"]:
        files = {}
        for kind, text in [("setup.S", S_POINTS[name]), ("work.S", S_POINTS[name] + S_WORK[name]),
                           ("setup.py", P_POINTS[name]), ("work.py", P_POINTS[name] + P_WORK[name])]:
            text = text.replace("GOLDEN_DIR", repr(GOLDEN))
            files[kind] = os.path.join(work, name + kind)
            with open(files[kind], "w") as f:
                f.write(text)
        e, p, out_e, out_p, mem_e, mem_p = rounds(a.kelb, files, env, a.rounds)
        got, want = float(out_e.split()[0]), float(out_p.split()[0])
        print(f"{TITLE[name]:26} {e:8.2f} {p:7.2f} {e / max(p, 1e-3):5.1f}x {TARGET[name]:5}x {mem_e / 1024:7.1f} "
              f"{mem_p / 1024:8.1f}  {got:.12g} vs {want:.12g}")
        if abs(got - want) > TOLERANCE[name] * abs(want):
            print(f"cluster_analyses_side_by_side: {name} results differ", file=sys.stderr)
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()

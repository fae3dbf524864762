// The minimal spanning tree and its orderings and plane layout.
//
// The tree as the layout routines see it: deg(k) is the degree of node k as
// a single-precision number, negative while the node is visited or placed;
// node k's neighbours are adj(off(k-1)+1 .. off(k-1)+deg(k)), in this order:
// the nodes i < k attached to k, the node k was attached to, the nodes i > k
// attached to k.  Every tie-break by "adjacency order" means that order.
#include "stats/classic/spanning_tree.h"

#include <cmath>
#include <vector>

#include "ffi/ffi.h"

namespace {

// Nodes and points are numbered from 1 throughout.
struct tree_view {
    // The sign is the mark and the magnitude the degree, so marking needs no extra storage.
    // Routines that mark must restore the signs before they return, because the next one starts by
    // assuming that no node is marked.
    float *deg;
    const int32_t *off;
    const int32_t *adj;
    long degree(long v) const { return std::lround(std::fabs(deg[v - 1])); }
    long neighbour(long v, long k) const { return adj[off[v - 1] + k]; }  // k from 0
    bool marked(long v) const { return deg[v - 1] < 0; }
    void mark(long v) const { deg[v - 1] = -std::fabs(deg[v - 1]); }
    void unmark_all(long n) const {
        for (long v = 1; v <= n; v++) deg[v - 1] = std::fabs(deg[v - 1]);
    }
};

// A depth-first walk from root, neighbours in adjacency order, the node a
// node was reached from skipped.  enter(v, parent, depth) on arrival,
// leave(v, parent) once its subtree is done.
template <typename Enter, typename Leave>
void walk(const tree_view &t, long root, Enter enter, Leave leave) {
    // next is the position in the node's adjacency list at which the walk resumes when a subtree
    // is finished.
    struct frame {
        long node, parent, next;
    };
    // An explicit stack, because a tree that is one long chain would otherwise need recursion as
    // deep as it has nodes.
    std::vector<frame> stack{{root, 0, 0}};
    enter(root, 0L, 0L);
    while (!stack.empty()) {
        frame &f = stack.back();
        if (f.next < t.degree(f.node)) {
            const long u = t.neighbour(f.node, f.next++);
            if (u == f.parent) continue;
            // The stack size before the push is the number of edges from the root: 1 for the
            // root's neighbours.
            const long depth = static_cast<long>(stack.size());
            // Copied before the push, which may move the stack's storage and leave f dangling.
            const long from = f.node;
            stack.push_back({u, from, 0});
            enter(u, from, depth);
        } else {
            leave(f.node, f.parent);
            stack.pop_back();
        }
    }
}

long double squared_distance(const float *x, long p, long a, long b) {
    long double s = 0;
    for (long m = 0; m < p; m++) {
        const long double d = static_cast<long double>(x[(a - 1) * p + m]) - x[(b - 1) * p + m];
        s += d * d;
    }
    return s;
}

float true_distance(const float *x, long p, long a, long b) {
    return static_cast<float>(std::sqrt(squared_distance(x, p, a, b)));
}

void sort_run(float *key, int32_t *carry, long i, long j) {
    const int32_t from = static_cast<int32_t>(i), to = static_cast<int32_t>(j);
    mssort_(key, carry, &from, &to);
}

// ---- the plane layout ------------------------------------------------------------

struct plane_view {
    float *xy;
    const float *at(long v) const { return xy + 2 * (v - 1); }
    float *at(long v) { return xy + 2 * (v - 1); }
    bool same_place(long a, long b) const {
        const float dx = at(a)[0] - at(b)[0], dy = at(a)[1] - at(b)[1];
        // Places closer than about 1e-15 count as the same; planit_ avoids such pairs as
        // references, since plt2_ divides by the distance between its first two points.
        return dx * dx + dy * dy < 1e-30f;
    }
};

float plane_distance(const float *a, const float *b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1];
    return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void mssort_(float *key, int32_t *carry, const int32_t *i, const int32_t *j) {
    // The run i..j is inclusive and numbered from 1; carry is permuted along with key. Runs of one
    // element or none are left alone.
    const int32_t n = *j - *i + 1;
    if (n > 1) sortp_(key + *i - 1, &n, carry + *i - 1);
}

void prim_(const int32_t *p, const int32_t *n, const float *x, int32_t *link, float *dist,
           int32_t *near, int32_t *cand) {
    const long nn = *n;
    // The tree starts as node n alone. Slots 1..m hold the nodes still outside: cand the node,
    // dist its squared distance to the tree, near the tree node that attains it.
    for (long k = 1; k < nn; k++) {
        cand[k - 1] = static_cast<int32_t>(k);
        dist[k - 1] = 1e35f;
    }
    long added = nn;
    for (long m = nn - 1; m >= 1; m--) {
        for (long k = 1; k <= m; k++) {
            // Only the node added last can shorten a distance, so each round compares against that
            // one alone. Squared distances must stay below the start value of 1e35, or near would
            // never be set.
            const float d = static_cast<float>(squared_distance(x, *p, cand[k - 1], added));
            if (d < dist[k - 1]) {
                dist[k - 1] = d;
                near[k - 1] = static_cast<int32_t>(added);
            }
        }
        long kmin = 1;
        for (long k = 1; k <= m; k++)
            if (dist[k - 1] <= dist[kmin - 1]) kmin = k;  // of equal values the last wins
        added = cand[kmin - 1];
        // link is indexed by node, unlike the slot arrays. No entry is written for node n, the
        // root.
        link[added - 1] = near[kmin - 1];
        // The last active slot moves into the freed one, so the outside nodes stay packed in
        // 1..m-1 for the next round.
        dist[kmin - 1] = dist[m - 1];
        cand[kmin - 1] = cand[m - 1];
        near[kmin - 1] = near[m - 1];
    }
}

void maxtag_(const int32_t *root, float *deg, const int32_t *off, const int32_t *adj, int32_t *,
             const int32_t *n, float *tag) {
    const tree_view t{deg, off, adj};
    for (long v = 0; v < *n; v++) tag[v] = 0;
    walk(
        t, *root, [](long, long, long) {},
        [&](long v, long parent) {
            // Runs on leaving v, when its children already have their tags. A leaf gets 1, so a
            // tag counts the nodes on the longest path down from v: the chain 1-2-3 walked from 1
            // gets 3, 2, 1.
            float best = 0;
            for (long k = 0; k < t.degree(v); k++) {
                const long u = t.neighbour(v, k);
                if (u != parent && tag[u - 1] > best) best = tag[u - 1];
            }
            tag[v - 1] = best + 1;
        });
}

int32_t diaend_(const int32_t *start, const float *deg, const int32_t *off, const int32_t *adj,
                const float *tag, const int32_t *maxsteps) {
    const tree_view t{const_cast<float *>(deg), off, adj};
    long current = *start, previous = 0;
    // counted includes the start node, so a limit of 3 returns the third node on the path;
    // otherwise the descent ends at a leaf.
    for (long counted = 1;; counted++) {
        if (counted >= *maxsteps) break;
        long next = 0;
        float best = 0;
        for (long k = 0; k < t.degree(current); k++) {
            const long u = t.neighbour(current, k);
            // Follows the highest tag away from where it came from, which leads to a deepest leaf
            // if the tags were made with start as root. Of equal tags the first in adjacency order
            // wins.
            if (u != previous && tag[u - 1] > best) {
                best = tag[u - 1];
                next = u;
            }
        }
        if (next == 0) break;
        previous = current;
        current = next;
    }
    return static_cast<int32_t>(current);
}

void msline_(const int32_t *start, float *deg, const int32_t *off, const int32_t *adj,
             const float *tag, const float *, const int32_t *, const int32_t *n, int32_t *,
             int32_t *ord) {
    const tree_view t{deg, off, adj};
    std::vector<long> stack;
    long current = *start, placed = 0;
    // Marks mean visited here; they stop the repeated scans below from entering a branch twice.
    t.mark(current);
    ord[placed++] = static_cast<int32_t>(current);
    for (;;) {
        long next = 0;
        float best = 1e35f;
        for (long k = 0; k < t.degree(current); k++) {
            const long u = t.neighbour(current, k);
            // The smallest tag goes first, so short side branches are listed before the longest
            // one and the order ends on the longest path.
            if (!t.marked(u) && tag[u - 1] < best) {
                best = tag[u - 1];
                next = u;
            }
        }
        if (next != 0) {
            stack.push_back(current);
            t.mark(next);
            ord[placed++] = static_cast<int32_t>(next);
            current = next;
        } else if (!stack.empty()) {
            // Back at a fork, all its neighbours are scanned again and the marks rule out those
            // already listed.
            current = stack.back();
            stack.pop_back();
        } else {
            break;
        }
    }
    t.unmark_all(*n);
}

void radlin_(const float *x, const int32_t *p, const int32_t *n, const int32_t *centre, float *deg,
             const int32_t *off, const int32_t *adj, int32_t *, float *tag, int32_t *ord) {
    const tree_view t{deg, off, adj};
    const long nn = *n;
    // tag becomes the number of edges from the centre, indexed by node until the sort below.
    walk(
        t, *centre, [&](long v, long, long depth) { tag[v - 1] = static_cast<float>(depth); },
        [](long, long) {});
    for (long k = 1; k <= nn; k++) ord[k - 1] = static_cast<int32_t>(k);
    sort_run(tag, ord, 1, nn);
    // Within one number of edges, by the distance from the centre point.
    for (long i = 1; i <= nn;) {
        long j = i;
        while (j < nn && tag[j] == tag[i - 1]) j++;
        if (j > i) {
            // Overwriting the tags of this run is harmless: the search for the next run only
            // compares tags from j + 1 on.
            for (long k = i; k <= j; k++)
                tag[k - 1] = static_cast<float>(squared_distance(x, *p, ord[k - 1], *centre));
            sort_run(tag, ord, i, j);
        }
        i = j + 1;
    }
}

void restor_(int32_t *link, const int32_t *n, float *deg, const int32_t *off, const int32_t *adj,
             int32_t *) {
    // Walking from node n gives each node its neighbour on the way to n, which is the list prim_
    // made, with 0 for node n itself.
    const tree_view t{deg, off, adj};
    walk(
        t, *n, [&](long v, long parent, long) { link[v - 1] = static_cast<int32_t>(parent); },
        [](long, long) {});
}

void plt2_(const float *a, const float *b, const float *c, const float *da, const float *db,
           const float *dc, float *q) {
    // P1 is the point with the smaller wanted distance (b on a tie).
    const bool a_first = *da < *db;
    const float *p1 = a_first ? a : b, *p2 = a_first ? b : a;
    const float r1 = a_first ? *da : *db, r2 = a_first ? *db : *da;
    const float dx = p2[0] - p1[0], dy = p2[1] - p1[1];
    const float d = std::sqrt(dx * dx + dy * dy);
    // The circles of radius r1 round P1 and r2 round P2 cross in two points only under both
    // conditions, which also imply d > 0.
    if (r1 + r2 > d && r2 - r1 < d) {
        // s is the distance from P1 along the line to P2 at which the crossing points lie, and h
        // their offset from it. For d = 4, r1 = 3 and r2 = 5, s = 0 and h = 3.
        const float s = (d * d + r1 * r1 - r2 * r2) * 0.5f / d;
        const float h = std::sqrt(r1 * r1 - s * s);
        const float fx = p1[0] + (s / d) * dx, fy = p1[1] + (s / d) * dy;
        const float ox = (h / d) * (p2[1] - p1[1]), oy = (h / d) * (p1[0] - p2[0]);
        const float q1[2] = {fx + ox, fy + oy}, q2[2] = {fx - ox, fy - oy};
        // Both crossings satisfy the distances to a and b; the one whose distance to c comes
        // closer to dc is taken.
        const bool first = std::fabs(plane_distance(c, q1) - *dc) <= std::fabs(plane_distance(c, q2) - *dc);
        q[0] = first ? q1[0] : q2[0];
        q[1] = first ? q1[1] : q2[1];
    } else if (r2 - r1 < d) {
        // The circles lie apart, so only the smaller distance is kept, on the line towards P2: d =
        // 10, r1 = 2 and r2 = 3 put the point 2 from P1.
        q[0] = p1[0] + (r1 / d) * dx;
        q[1] = p1[1] + (r1 / d) * dy;
    } else {
        // P1's circle lies inside P2's; the point goes to the side of P1 away from P2, the nearest
        // it can get to distance r2.
        q[0] = p1[0] - (r1 / d) * dx;
        q[1] = p1[1] - (r1 / d) * dy;
    }
}

void planit_(const float *x, const int32_t *p, const int32_t *n, const int32_t *centre, float *deg,
             const int32_t *off, const int32_t *adj, int32_t *stack, float *tag, float *plane) {
    const tree_view t{deg, off, adj};
    const long nn = *n, pp = *p;
    // The scratch needs 2n elements. The centre's parent is 0, which later tells its neighbours
    // apart from deeper nodes.
    int32_t *parent = stack, *nodes = stack + nn;  // parent by node; nodes by depth
    walk(
        t,
        *centre,
        [&](long v, long from, long depth) {
            tag[v - 1] = static_cast<float>(depth);
            parent[v - 1] = static_cast<int32_t>(from);
        },
        [](long, long) {});
    for (long k = 1; k <= nn; k++) nodes[k - 1] = static_cast<int32_t>(k);
    sort_run(tag, nodes, 1, nn);

    plane_view at{plane};
    at.at(*centre)[0] = at.at(*centre)[1] = 0;
    t.mark(*centre);
    auto place = [&](long v, long a, long b, long c) {
        // The wanted distances are those in p dimensions. Those to a and b are met when the
        // triangle can be closed in the plane; c only decides the side.
        const float da = true_distance(x, pp, v, a), db = true_distance(x, pp, v, b),
                    dc = true_distance(x, pp, v, c);
        plt2_(at.at(a), at.at(b), at.at(c), &da, &db, &dc, at.at(v));
        t.mark(v);
    };
    long far = 0, ref3 = 0;
    for (long i = 1; i <= nn;) {
        long j = i;
        while (j < nn && tag[j] == tag[i - 1]) j++;
        if (tag[i - 1] == 0) {  // the centre's run
            i = j + 1;
            continue;
        }
        if (j > i) {
            for (long k = i; k <= j; k++) {
                const long v = nodes[k - 1];
                // Negated so that the ascending sort puts the nodes with the longest edge to their
                // parent first.
                tag[k - 1] = -static_cast<float>(squared_distance(x, pp, v, parent[v - 1]));
            }
            sort_run(tag, nodes, i, j);
        }
        for (long k = i; k <= j; k++) {
            const long v = nodes[k - 1];
            // Already placed as a sibling of an earlier node in this run.
            if (t.marked(v)) continue;
            const long par = parent[v - 1], gp = parent[par - 1];
            // The first neighbour of the centre fixes the direction of the layout: it goes on the
            // positive horizontal axis at its true distance.
            if (gp == 0) {
                at.at(v)[0] = true_distance(x, pp, v, par);
                at.at(v)[1] = 0;
                t.mark(v);
                ref3 = v;
            } else {
                float best = 0;
                // Looks for the placed node truly farthest from v among those up to this depth, so
                // that a long distance is kept as well as the edge. Nodes at the parent's place
                // are unusable as a second reference.
                for (long s = 1; s <= j; s++) {
                    const long w = nodes[s - 1];
                    if (!t.marked(w) || w == par || w == gp || at.same_place(w, par)) continue;
                    const float d = true_distance(x, pp, v, w);
                    if (d > best) {
                        best = d;
                        far = w;
                    }
                }
                // Without any placed point to steer by, the grandparent serves.
                place(v, far ? far : gp, par, gp);
            }
            // The siblings are placed relative to v, unless v coincides with the parent and gives
            // no direction.
            const long r = at.same_place(v, par) && far ? far : v;
            for (long m = 0; m < t.degree(par); m++) {
                const long u = t.neighbour(par, m);
                if (u == gp || u == v) continue;
                // Below the centre's neighbours the grandparent always chooses the side; round the
                // centre, which has none, the sibling placed before does.
                if (gp != 0) ref3 = gp;
                place(u, r, par, ref3);
                ref3 = u;
            }
        }
        i = j + 1;
    }
    t.unmark_all(nn);
}

void map_(const float *x, const int32_t *p, const int32_t *n, float *deg, int32_t *off, int32_t *adj,
          int32_t *link, float *tag, int32_t *order, float *plane) {
    const int32_t nn = *n, one = 1;
    int32_t *stack = link;  // the parent list is rebuilt afterwards
    // Two sweeps find the longest path: the deepest leaf seen from node 1 is one end, and the tags
    // made again from that end lead to the other. Both msline_ and the search for the centre need
    // this second set.
    maxtag_(&one, deg, off, adj, stack, n, tag);
    // One more than the number of nodes, so the limit never cuts the descent short.
    const int32_t whole = nn + 1;
    const int32_t end1 = diaend_(&one, deg, off, adj, tag, &whole);
    maxtag_(&end1, deg, off, adj, stack, n, tag);
    const float longest = tag[end1 - 1];
    msline_(&end1, deg, off, adj, tag, x, p, n, stack, order);
    // A path of 5 nodes gives 3, its middle node; one of 4 nodes also gives 3.
    const int32_t half = static_cast<int32_t>(longest * 0.5f + 1.0f);
    const int32_t centre = diaend_(&end1, deg, off, adj, tag, &half);
    // Has to follow the search for the centre, because it overwrites tag. The second n elements of
    // order receive this ordering, the first n that of msline_.
    radlin_(x, p, n, &centre, deg, off, adj, stack, tag, order + nn);
    planit_(x, p, n, &centre, deg, off, adj, stack, tag, plane);
}

void mstree_(const int32_t *p, const int32_t *n, const float *x, float *w, int32_t *iw,
             int32_t *order, float *plane) {
    const long nn = *n;
    // iw needs 5n elements: 2n for link, whose space doubles as the layout's scratch, 2n for the
    // adjacency lists and n for the offsets. prim_ borrows the last two and w before they get
    // their final contents.
    int32_t *link = iw, *adj = iw + 2 * nn, *off = iw + 4 * nn;
    prim_(p, n, x, link, w, adj, off);
    link[nn - 1] = 0;
    float *deg = w, *tag = w + nn;
    // Each node but the root n counts its own link; the next loop adds the links that point to it.
    for (long k = 1; k < nn; k++) deg[k - 1] = 1;
    deg[nn - 1] = 0;
    for (long k = 1; k < nn; k++) deg[link[k - 1] - 1] += 1;
    auto offsets = [&] {
        off[0] = 0;
        for (long k = 1; k < nn; k++) off[k] = off[k - 1] + static_cast<int32_t>(deg[k - 1]);
    };
    // Fill each list at its next free place (off serves as the fill counter).
    offsets();
    // Ascending k produces the adjacency order on which the tie-breaks rely: a node's list
    // receives smaller attached nodes, then its own link, then larger ones.
    for (long k = 1; k < nn; k++) {
        const long to = link[k - 1];
        adj[off[k - 1]++] = static_cast<int32_t>(to);
        adj[off[to - 1]++] = static_cast<int32_t>(k);
    }
    // Filling has moved each offset to the end of its list, so they are computed again.
    offsets();
    map_(x, p, n, deg, off, adj, link, tag, order, plane);
    // map_ has used link as scratch, so the parent list returned in iw is rebuilt from the
    // adjacency lists.
    restor_(link, n, deg, off, adj, iw);
}

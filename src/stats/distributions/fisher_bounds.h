// Path bounds of the Fisher network: for a remaining subtable with row totals
// r (n, descending, positive) and column totals c (kk, descending) of total
// N, the smallest and largest sum of log-factorials F[y] over its
// completions y.  Every routine receives B = sum F[c_j] in val and subtracts
// the sum it finds, so val becomes the largest or smallest value the
// remaining columns can add.  F is the log-factorial table, F[i] = log i!,
// covering every total of the subtable.
#pragma once
#ifndef KELB_IN_STATS_DISTRIBUTIONS
#error "stats/distributions/fisher_bounds.h is private to src/stats/distributions/: include stats/distributions/distributions.h"
#endif

#include <array>
#include <vector>

namespace fisher {

constexpr int max_dim = 10;  // rows and columns of a table

// Largest value (most balanced completion) by a search over candidate splits
// of the smallest row: used in exact mode.
void dfexminil_(const double *F, const int *r, const int *c, int n, int kk, int N, double *val);
// A cheaper greedy form of the same bound: used in hybrid mode.
void dfexmini_(const double *F, const int *r, const int *c, int n, int kk, int N, double *val);
// Smallest value (least balanced completion) by a depth-first search over
// corner assignments; val becomes 0 as soon as a completion of value 0 is found.
void dfexmaxi_(const double *F, const int *r, const int *c, int n, int kk, double *val);

// When the balanced split of the columns b over na rows fits the row totals
// a, sets *flag = 1 and subtracts the balanced sum from *val; else *flag = 0.
void dfexminmal_(const double *F, const int *a, const int *b, int na, int nb, double *val, int *flag);

// The vector edits and row splits the searches share.
// Exchanges the two vectors and their lengths.
void dfexchange_(int *a, int *b, int &na, int &nb);
// v[0..count-1] without the entry at pos, into out; returns the new count.
int dfexreduce_(const int *v, int pos, int count, int *out);
// v with the entry at pos replaced by value and moved to keep the order
// descending, into out; returns the count.
int dfexrevise_(const int *v, int value, int pos, int count, int *out);
// One greedy split x[0..kk-1] of the row total t over the columns c of an
// n-row subtable of total N, from the last column to the first.
void dfexlastr_(int t, const int *c, int n, int kk, int *x, int N);
// The candidate splits of the last row total t over the columns c of an
// n-row subtable of total N, into out (next is scratch): the cells from the
// last column to the second within the ranges about the row's expected
// share; cell 0 takes the rest.
using split = std::array<int, max_dim>;
void dfexllastr_(int t, const int *c, int n, int kk, int N, std::vector<split> &out, std::vector<split> &next);

}  // namespace fisher

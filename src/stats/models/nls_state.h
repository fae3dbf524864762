// The state of one nls() iteration, shared by the driver and its methods:
// the iteration's vectors and controls, and the four operations a method
// supplies (initialise, objective, step, finish) with their workspace.
#pragma once
#ifndef KELB_IN_STATS_MODELS
#error "stats/models/nls_state.h is private to src/stats/models/: include stats/models/models.h"
#endif

#include <cstdint>
#include <vector>

#include "S.h"

struct evaluator_record;
struct nls_run;

// A method's operations.  step returns the convergence criterion, or -1
// after setting a nonzero status; finish also runs after such a stop.
struct nls_method {
    void (*initialise)(nls_run &run, evaluator_record *ev);
    double (*objective)(nls_run &run);
    double (*step)(nls_run &run, double *increment, evaluator_record *ev);
    void (*finish)(nls_run &run, evaluator_record *ev);
};

struct nls_run {
    long p = 0;                    // nonlinear parameter elements
    long n = 0;                    // rows of the model's value
    long columns = 0;              // L, columns of a matrix-valued model (methods 1, 2)
    bool has_gradient = false;     // the model returns its derivatives
    double *parameters = nullptr;  // the caller's array: the last accepted point
    double *extra = nullptr;       // the caller's result array of the method
    std::vector<double> trial;     // p elements (method 1: p + L, the linear ones last)
    std::vector<double> increment; // p elements
    long max_iterations = 0;
    double min_factor = 0, tolerance = 0;
    int status = 0;                // 0 converged, 1 to 5 the stops of the methods
    s_object *tracer = nullptr;
    nls_method method{};
    // Workspace of the methods (each uses what it needs).
    std::vector<double> jacobian, derivs, qraux, work, qty, residuals, response, copy, projected;
    std::vector<double> g, h, h_copy, eigenvalues, vectors, scratch;
    std::vector<int> pivots;
    double determinant = 0;        // method 2: of the last objective evaluation
    long calls = 0;                // method 3: objective counter
};

// QR tolerance and difference factor, and the threshold below which a
// parameter's difference step is the factor itself.
inline constexpr double nls_sqrt_eps = 1.4901161193847656e-08;
inline constexpr double nls_small_x = 100.0 * 2.2250738585072014e-308;

// Spreads x into the model frame and evaluates the model, keeping the value.
void nls_evaluate(const double *x, long p, evaluator_record *ev);
// QR of the n by k matrix a by dqrdca_ with the QR tolerance, pivots reset;
// false when its rank is below k or a diagonal element is not a number
// (a NaN column passes the pivoting test).
bool nls_full_rank_qr(nls_run &run, double *a, long n, long k);
// Least squares a c = y over that QR: run.qty := Q'y (y may be run.qty) and
// the k coefficients; false when a is rank deficient.
bool nls_qr_least_squares(nls_run &run, double *a, long n, long k, double *y, double *coefficients);

nls_method nls_gauss_newton();
nls_method nls_partially_linear();
nls_method nls_determinant();
nls_method nls_reweighted();
nls_method nls_newton();

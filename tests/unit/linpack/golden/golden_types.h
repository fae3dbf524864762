// The records of the golden tables (generated beside this file).
#pragma once

#include <vector>

struct qr_case {
    const char *name;
    int n, p, rank;
    std::vector<double> x, y, fitted, residuals;
    std::vector<double> coef;      // empty when rank-deficient
    std::vector<double> abs_diag;  // |R(i, i)| of a pivoted QR, i <= rank
    std::vector<int> pivot;        // its column order (empty when rank-deficient)
};

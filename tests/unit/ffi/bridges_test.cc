// The bridges of compiled code: missing-value tests, the option warn, the
// counted warning text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/core.h"
#include "layer_fixture.h"
#include "storage/storage.h"

extern "C" {
int isna_(const void *x, const int *mode);
int navalu_(const void *);
void getwarn_(int *w);
void setwarn_(const int *w);
void warning_(const char *text, const int *n, size_t);
}

namespace {

using kelb_test::error_of;

class Bridges : public kelb_test::LayerTest {};

TEST_F(Bridges, MissingValues) {
    double na;
    set_na(&na, S_MODE_DOUBLE, ev);
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity(), one = 1;
    int dbl = S_MODE_DOUBLE, other = 12;
    EXPECT_EQ(isna_(&na, &dbl), 1);
    EXPECT_EQ(isna_(&nan, &dbl), 1);
    EXPECT_EQ(isna_(&inf, &dbl), 0);
    EXPECT_EQ(isna_(&one, &dbl), 0);
    EXPECT_EQ(isna_(&na, &other), 0);
    EXPECT_EQ(navalu_(nullptr), 2146435073);
}

TEST_F(Bridges, WarnOptionAndCountedWarning) {
    int saved, w = 2, read = 0;
    getwarn_(&saved);
    setwarn_(&w);
    getwarn_(&read);
    EXPECT_EQ(read, 2);
    // At warn 2 the warning is an error; only the counted characters show.
    int n = 7;
    EXPECT_EQ(error_of(ev, [&] { warning_("too big, ignored", &n, 16); }),
              "(warning converted to error) too big");
    setwarn_(&saved);
}

}  // namespace

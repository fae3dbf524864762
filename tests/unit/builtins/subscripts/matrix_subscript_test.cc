// Matrix and array subscripts: per-dimension records with dimnames and the
// drop rule, matrices of indices, bound errors, zero extents, levels, and
// the odometer of higher arrays with and without its shortcuts.
#include <gtest/gtest.h>

#include <functional>

#include "builtins/structure/tsp.h"
#include "subscript_support.h"

namespace {

using subscript_test::error_of;
using subscript_test::NA;
using subscript_test::SubscriptTest;
using V = std::vector<double>;
using S = std::vector<std::string>;

// Checks subscripts of matrices and arrays by extracting or replacing through subset() and
// assign() and comparing values, extents, names and error texts. Most matrices hold 1, 2, 3 and so
// on down their columns, so an element's value is also its linear position and expected results
// can be worked out by hand. Some tests also switch the index shortcuts off to compare two roads
// to the same result. Those settings are not held in the evaluator passed to the calls, so a test
// that changes them has to turn them on again.
class MatrixSubscriptTest : public SubscriptTest {
  protected:
    // S_void stands for an empty subscript, as in m[2, ], which selects the whole extent. It
    // differs from a subscript of length zero, which selects nothing.
    s_object *missing() { return S_void; }
    s_object *cbind2(std::vector<double> first, std::vector<double> second) {
        std::vector<double> all = first;
        // Appending the second vector gives column order, so cbind2({1, 3}, {2, 0}) has the rows
        // (1, 2) and (3, 0). Both vectors must have the same length, since the row count is taken
        // from the first.
        all.insert(all.end(), second.begin(), second.end());
        s_object *m = dbl(all);
        set_dim(m, ints({static_cast<int32_t>(first.size()), 2}));
        return m;
    }
    S dimnames_of(s_object *x, long k) {
        s_object *dn = get_dimnames(x);
        // k counts from 0. The marker text lets absent dimnames be compared like any others, and
        // the length test keeps the index inside the list.
        if (dn->mode == S_MODE_NULL || dn->length <= k) return {"(none)"};
        return strings(dn->value.tree[k]);
    }
};

TEST_F(MatrixSubscriptTest, RowOfAMatrixWithAndWithoutDrop) {
    s_object *m = matrix(3, 4);
    s_object *row = subset(m, {num({2}), missing()});
    // In a 3 x 4 matrix neighbours in a row are 3 positions apart, so row 2 is 2, 5, 8, 11.
    EXPECT_EQ(values(row), (V{2, 5, 8, 11}));
    EXPECT_EQ(dims(row), V{});
    EXPECT_EQ(names_of(row), (S{"c1", "c2", "c3", "c4"}));
    s_object *kept = subset(m, {num({2}), missing()}, blt_in_FALSE);
    // Without dropping, the row dimension stays with extent 1 and its label "r2" is kept, where
    // the dropped result keeps the column labels alone.
    EXPECT_EQ(dims(kept), (V{1, 4}));
    EXPECT_EQ(dimnames_of(kept, 0), S{"r2"});
    EXPECT_EQ(dimnames_of(kept, 1), (S{"c1", "c2", "c3", "c4"}));
    // drop = NA drops.
    s_object *na_drop = lgl({-1});
    EXPECT_EQ(dims(subset(m, {num({2}), missing()}, na_drop)), V{});
    // A block keeps its shape and both dimnames.
    s_object *block = subset(m, {num({1, 3}), chr({"c2", "c4"})});
    // Column 2 holds 4, 5, 6 and column 4 holds 10, 11, 12; rows 1 and 3 of these give 4, 6, 10,
    // 12.
    EXPECT_EQ(values(block), (V{4, 6, 10, 12}));
    EXPECT_EQ(dims(block), (V{2, 2}));
    EXPECT_EQ(dimnames_of(block, 0), (S{"r1", "r3"}));
}

TEST_F(MatrixSubscriptTest, NamesOfDroppedResults) {
    // Shows which dimension names a result that has lost its dim. One element picked by both
    // subscripts gets no name when both dimensions have labels, but takes the column's if only
    // that one has them. In a 1 x 1 matrix the dimension whose subscript is empty supplies the
    // name, and with both empty there is none.
    struct Case {
        const char *what;
        long rows, cols;
        bool row_names, col_names;
        std::vector<double> i, j;  // empty: the subscript is empty
        S names;
    } cases[] = {
        {"column, no row names", 3, 4, false, true, {}, {1}, {}},
        {"one element, both names", 3, 4, true, true, {1}, {1}, {}},
        {"one element, column names only", 3, 4, false, true, {1}, {1}, {"c1"}},
        {"1 x 1 by row, both names", 1, 1, true, true, {1}, {}, {"c1"}},
        {"1 x 1 by column, both names", 1, 1, true, true, {}, {1}, {"r1"}},
        {"1 x 1 by nothing, both names", 1, 1, true, true, {}, {}, {}},
    };
    for (const Case &c : cases) {
        s_object *m = matrix(c.rows, c.cols, c.row_names, c.col_names);
        // An empty vector in the table means an empty subscript, so these cases cannot express a
        // subscript of length zero.
        s_object *i = c.i.empty() ? missing() : dbl(c.i);
        s_object *j = c.j.empty() ? missing() : dbl(c.j);
        s_object *got = subset(m, {i, j});
        EXPECT_EQ(dims(got), V{}) << c.what;
        EXPECT_EQ(names_of(got), c.names) << c.what;
    }
}

TEST_F(MatrixSubscriptTest, BoundsOfEachDimension) {
    s_object *m = matrix(3, 4);
    EXPECT_EQ(error_of(ev, [&] { subset(m, {num({5}), num({1})}); }),
              "Array subscript (5) out of bounds, should be at most 3");
    // A name that is not found is given the position just past the extent, 3 + 1 = 4, and then
    // fails the ordinary bound check. That is why the message speaks of subscript 4.
    EXPECT_EQ(error_of(ev, [&] { subset(m, {chr({"r9"}), num({1})}); }),
              "Array subscript (4) out of bounds, should be at most 3");
    // A logical subscript may be longer than the extent; the TRUE in fifth place is what goes
    // beyond the 4 columns.
    EXPECT_EQ(error_of(ev, [&] { subset(m, {num({1}), lgl({1, 0, 0, 0, 1})}); }),
              "Array subscript (5) out of bounds, should be at most 4");
    EXPECT_EQ(error_of(ev, [&] { subset(m, {num({1}), num({1}), num({1})}); }),
              "Using 3 subscripts for 2-way array");
    EXPECT_EQ(error_of(ev, [&] { subset(num({1, 2}), {num({1}), num({1})}); }),
              "No dim attribute for array subset of object of class \"numeric\"");
    s_object *plain = matrix(2, 2, false, false);
    EXPECT_EQ(error_of(ev, [&] { subset(plain, {chr({"a"}), num({1})}); }),
              "No dimnames attribute for array subset");
    // Only the rows have labels here, so the missing ones are reported for dimension 2 and not for
    // the array as a whole.
    s_object *half = matrix(2, 2, true, false);
    EXPECT_EQ(error_of(ev, [&] { subset(half, {num({1}), chr({"c1"})}); }),
              "No dimnames for dimension 2");
    // A single subscript on a matrix is checked against the data.
    EXPECT_EQ(error_of(ev, [&] { subset(matrix(2, 3), {num({10})}); }),
              "Array subscript (10) out of bounds, should be at most 6");
    EXPECT_EQ(values(subset(matrix(2, 3), {num({6, 1})})), (V{6, 1}));
}

TEST_F(MatrixSubscriptTest, CharacterSubscriptsPerDimension) {
    s_object *m = matrix(3, 4);
    // Row 2, column 3 is position 2 + 3 * (3 - 1) = 8.
    EXPECT_EQ(values(subset(m, {chr({"r2"}), chr({"c3"})})), V{8});
    // Abbreviations are matched within their dimension when reading.
    s_object *dn = alcvec(S_MODE_LIST, 2, ev);
    dn->value.tree[0] = chr({"first", "second", "third"});
    dn->value.tree[1] = labels("c", 4);
    set_dimnames(m, dn);
    EXPECT_EQ(values(subset(m, {chr({"sec"}), chr({"c4"})})), V{11});
    // Replacement wants the whole name, so "sec" is not found, becomes position 3 + 1 = 4 and is
    // out of bounds. A matrix cannot grow to take a new label.
    EXPECT_EQ(error_of(ev, [&] { assign(m, {chr({"sec"}), chr({"c4"})}, num({0})); }),
              "Array subscript (4) out of bounds, should be at most 3");
}

TEST_F(MatrixSubscriptTest, MatricesOfIndices) {
    // Row (1, 2) of an index matrix is position 1 + 3 * (2 - 1) = 4. In the second case (NA, 0)
    // vanishes, (NA, 1) stays as NA and (2, 4) is 2 + 3 * 3 = 11, so three rows give two values.
    s_object *m = matrix(3, 4);
    // Rows (1, 2) and (3, 0): the zero selects nothing.
    EXPECT_EQ(values(subset(m, {cbind2({1, 3}, {2, 0})})), V{4});
    // NA with a zero elsewhere selects nothing; NA alone is an NA position.
    EXPECT_EQ(values(subset(m, {cbind2({NA, NA, 2}, {0, 1, 4})})), (V{NA, 11}));
    EXPECT_EQ(error_of(ev, [&] { subset(m, {cbind2({-1}, {1})}); }),
              "Negative entry in a subscript matrix");
    // Each entry is held to its own dimension, even when the linear
    // position would fall inside the data.
    EXPECT_EQ(error_of(ev, [&] { subset(m, {cbind2({4}, {1})}); }),
              "Array subscript (4) out of bounds, should be at most 3");
    // The message names the column entry, 5, and not the linear position 1 + 3 * 4 = 13.
    EXPECT_EQ(error_of(ev, [&] { subset(m, {cbind2({1}, {5})}); }),
              "Array subscript (5) out of bounds, should be at most 4");
    // Three columns on a two-way array: a plain vector of positions.
    s_object *three = num({1, 2, 3});
    set_dim(three, ints({1, 3}));
    EXPECT_EQ(values(subset(m, {three})), (V{1, 2, 3}));
    // Replacement through a matrix of indices.
    assign(m, {cbind2({2, 3}, {1, 4})}, num({-1, -2}));
    // Rows (2, 1) and (3, 4) are the linear positions 2 and 12, read back here through a plain
    // subscript.
    EXPECT_EQ(values(subset(m, {num({2, 12})})), (V{-1, -2}));
}

TEST_F(MatrixSubscriptTest, ZeroExtents) {
    s_object *m = matrix(3, 4);
    s_object *none = alcvec(S_MODE_INT, 0, ev);
    s_object *bare = subset(m, {none, missing()});
    EXPECT_EQ(bare->length, 0);
    EXPECT_EQ(bare->mode, S_MODE_DOUBLE);
    // A new empty vector is made instead of using none again, since an integer subscript that is
    // not bound may be taken over by the index record.
    s_object *kept = subset(m, {alcvec(S_MODE_INT, 0, ev), missing()}, blt_in_FALSE);
    // An extent of 0 is a proper dimension: the result has no elements but still has 4 columns.
    EXPECT_EQ(dims(kept), (V{0, 4}));
}

TEST_F(MatrixSubscriptTest, ArraysOfThreeDimensions) {
    s_object *a = seq(24);
    // The data are 1 to 24, so the formula below gives both the position and the value of an
    // element.
    set_dim(a, ints({2, 3, 4}));
    // a[i, j, k] = i + 2 (j - 1) + 6 (k - 1).
    auto expected = [](std::vector<double> is, std::vector<double> js, std::vector<double> ks) {
        V out;
        // The first dimension varies fastest, so its loop is innermost. The comparison with NA,
        // like those of whole vectors in these tests, works only because NA is equal to itself
        // here, which a NaN would not be.
        for (double k : ks)
            for (double j : js)
                for (double i : is)
                    out.push_back(i == NA ? NA : i + 2 * (j - 1) + 6 * (k - 1));
        return out;
    };
    struct Shortcuts {
        int32_t integer, array;
    } settings[] = {{1, 1}, {0, 0}, {1, 0}};
    // Each setting must give the same results; the shortcuts may change how positions are found,
    // never which ones. The first value expected below is 2 + 2 * 0 + 6 * 3 = 20.
    for (Shortcuts s : settings) {
        int32_t i = s.integer, r = s.array;
        s_set_int_index_shortcut(&i);
        s_set_arr_index_shortcut(&r);
        s_object *got = subset(a, {dbl({2, NA, 1}), num({1, 3}), num({4, 1, 2})});
        EXPECT_EQ(values(got), expected({2, NA, 1}, {1, 3}, {4, 1, 2}));
        EXPECT_EQ(dims(got), (V{3, 2, 3}));
        got = subset(a, {missing(), num({2}), missing()});
        EXPECT_EQ(values(got), expected({1, 2}, {2}, {1, 2, 3, 4}));
        // The middle dimension has extent 1 and is dropped; the two others keep their order.
        EXPECT_EQ(dims(got), (V{2, 4}));
        EXPECT_EQ(values(subset(a, {num({2}), num({3}), num({4})})), V{24});
        // Both shortcuts are turned on again so that the code after this pass does not inherit the
        // setting under test.
        i = 1;
        r = 1;
        s_set_int_index_shortcut(&i);
        s_set_arr_index_shortcut(&r);
    }
    // A whole slab is one run.
    s_object *slab = missing();
    s_object *subs[3] = {slab, missing(), num({2})};
    ix_holder rec(make_ix(a, subs, 3, 0, 0, 0, ev));
    // The record describes the run with two entries in place of six positions, while len still
    // counts the 2 * 3 = 6 elements selected.
    EXPECT_EQ(rec->i->length, 2);
    EXPECT_EQ(rec->len, 6);
}

TEST_F(MatrixSubscriptTest, ColumnsAgreeWithTheOdometer) {
    // m[i, j] takes the row codes over directly for each selected column;
    // every kind of row and column subscript must give what the odometer
    // gives.  The
    // subscripts are made afresh for each road: an unbound integer
    // subscript may serve as its own record's codes.
    using Make = std::function<s_object *()>;
    // Rows are chosen for a matrix of 5 rows. The logical {0, 1} is recycled to select rows 2 and
    // 4, and {6, 1} goes out of bounds so that the error texts of both roads are compared too.
    struct Kind {
        const char *what;
        Make rows;
    } kinds[] = {
        {"empty", [&] { return missing(); }},
        {"unsorted positions", [&] { return num({4, 1, 3, 2, 5, 1}); }},
        {"ascending stretch", [&] { return num({2, 3, 4}); }},
        {"positions with NA", [&] { return dbl({3, NA, 1}); }},
        {"zeros", [&] { return num({0, 2, 0, 5}); }},
        {"negative", [&] { return num({-2, -4}); }},
        {"logical with NA", [&] { return lgl({1, -1, 0, 1, 1}); }},
        {"logical recycled", [&] { return lgl({0, 1}); }},
        {"names", [&] { return chr({"r5", "r2", "r2"}); }},
        {"one row", [&] { return num({3}); }},
        {"nothing", [&] { return alcvec(S_MODE_INT, 0, ev); }},
        {"out of bounds", [&] { return num({6, 1}); }},
    };
    // These cover one column and several, by position, name, exclusion and logical value. For
    // instance {-1, -2} leaves column 3 of 3, and 1.9 is cut to column 1.
    Make columns[] = {[&] { return num({3}); }, [&] { return chr({"c2"}); },
                      [&] { return num({-1, -2}); }, [&] { return lgl({0, 0, 1}); },
                      [&] { return dbl({1.9}); }, [&] { return missing(); },
                      [&] { return num({3, 1, 3}); }, [&] { return num({1, 2, 3}); },
                      [&] { return dbl({2, NA}); }, [&] { return chr({"c3", "c1"}); },
                      [&] { return lgl({1, 0, 1}); }, [&] { return num({-2}); },
                      [&] { return num({0, 2, 0}); }, [&] { return alcvec(S_MODE_INT, 0, ev); }};
    s_object *drops[] = {blt_in_TRUE, blt_in_FALSE};
    for (bool named : {true, false}) {
        s_object *m = matrix(5, 3, named, named);
        for (const Kind &kind : kinds)
            for (const Make &column : columns)
                for (s_object *drop : drops) {
                    // Names need dimnames to match against, so character subscripts are tried on
                    // the labelled matrix only. The subscripts made here serve just to look at
                    // their mode.
                    if (!named && (column()->mode == S_MODE_CHAR || kind.rows()->mode == S_MODE_CHAR))
                        continue;
                    std::string what = std::string(kind.what) + (named ? ", named" : "") +
                                       (drop == blt_in_TRUE ? "" : ", drop = F");
                    // Both stay null if their extraction stops with an error, which is how the
                    // check below tells that there is nothing to compare.
                    s_object *fast = nullptr, *general = nullptr;
                    std::string fast_error =
                        error_of(ev, [&] { fast = subset(m, {kind.rows(), column()}, drop); });
                    int32_t off = 0, on = 1;
                    s_set_arr_index_shortcut(&off);
                    std::string general_error =
                        error_of(ev, [&] { general = subset(m, {kind.rows(), column()}, drop); });
                    // The shortcut has to be on again before the next pass, or its first
                    // extraction would take the general road as well and the comparison would
                    // prove nothing.
                    s_set_arr_index_shortcut(&on);
                    // Error texts are compared before the null check, so a combination that fails
                    // on one road only is still caught.
                    EXPECT_EQ(fast_error, general_error) << what;
                    if (!fast || !general) continue;
                    EXPECT_EQ(values(fast), values(general)) << what;
                    EXPECT_EQ(dims(fast), dims(general)) << what;
                    EXPECT_EQ(names_of(fast), names_of(general)) << what;
                    EXPECT_EQ(dimnames_of(fast, 0), dimnames_of(general, 0)) << what;
                    EXPECT_EQ(dimnames_of(fast, 1), dimnames_of(general, 1)) << what;
                }
    }
    // Spot values: the fourth, first and NA rows of column 3.
    EXPECT_EQ(values(subset(matrix(5, 3), {dbl({4, 1, NA}), num({3})})), (V{14, 11, NA}));
    EXPECT_EQ(names_of(subset(matrix(5, 3), {dbl({4, 1}), num({3})})), (S{"r4", "r1"}));
    // Rows 2 and 4 of columns 3, NA and 1; the whole matrix is its values.
    EXPECT_EQ(values(subset(matrix(5, 3), {num({2, 4}), dbl({3, NA, 1})})), (V{12, 14, NA, NA, 2, 4}));
    EXPECT_EQ(values(subset(matrix(2, 2), {missing(), missing()})), (V{1, 2, 3, 4}));
}

TEST_F(MatrixSubscriptTest, OneSingleElementRecordAtATime) {
    // Two all-single records alive at once keep their own positions.
    s_object *m = matrix(3, 4);
    s_object *first[2] = {num({2}), num({3})};
    s_object *second[2] = {num({3}), num({1})};
    ix_holder a(make_ix(m, first, 2, 0, 0, 0, ev));
    ix_holder b(make_ix(m, second, 2, 0, 0, 0, ev));
    // Positions are 2 + 3 * 2 = 8 and 3 + 3 * 0 = 3. Both records are built before either is read;
    // if they shared storage for the single position, the first would report 3 too.
    EXPECT_EQ(positions(a.get()), (std::vector<long>{8}));
    EXPECT_EQ(positions(b.get()), (std::vector<long>{3}));
}

TEST_F(MatrixSubscriptTest, LevelsFollowTheExtraction) {
    s_object *f = ints({2, 1, 2});
    set_levels(f, chr({"lo", "hi"}), ev);
    s_object *got = subset(f, {num({3, 2})});
    // The codes come out in the order asked for, positions 3 and 2, while the levels are carried
    // over whole and in their own order.
    EXPECT_EQ(values(got), (V{2, 1}));
    EXPECT_EQ(strings(get_levels(got)), (S{"lo", "hi"}));
}

}  // namespace

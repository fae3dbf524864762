// The history search of the dialogs: without a front end it refuses to run.
#include <gtest/gtest.h>

#include "frontend/commands/history.h"
#include "layer_fixture.h"

namespace {

class HistorySearch : public kelb_test::LayerTest {};

TEST_F(HistorySearch, NeedsTheFrontEnd) {
    char line[] = "plot(x)", pattern[] = "plot";
    char *lines[] = {line}, *patterns[] = {pattern};
    int count = 1, zero = 0, direction = 1;
    EXPECT_EQ(kelb_test::error_of(ev, [&] { S4_HistSearch(lines, &count, patterns, &zero, &zero, &zero, &direction); }),
              "Customizable S Dialogs not supported in this application");
}

}  // namespace

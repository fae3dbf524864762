// Help requests as the help viewer takes them: the command table, the
// contents and keyword rules before it, and the console's display of a
// masked keyword.
#include "layer_fixture.h"
#include "frontend/commands/help.h"
#include "frontend/services/services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

TEST(HelpRequests, CommandsMapToTheViewersCommands) {
    // WINHELP_FINDER appears twice because its number decides: 0 opens the table of contents, 3 a
    // topic. The last two commands have no counterpart, and the mapping returns 0 for them.
    struct {
        int command;
        const char *keyword;
        long number;
        int mapped;  // -1: no equivalent
    } table[] = {{WINHELP_CONTEXT, "", 42, HH_HELP_CONTEXT},  {WINHELP_QUIT, "", 0, HH_CLOSE_ALL},
                 {WINHELP_CONTENTS, "", 0, HH_DISPLAY_INDEX}, {WINHELP_FINDER, "", 0, HH_DISPLAY_TOC},
                 {WINHELP_FINDER, "", 3, HH_DISPLAY_TOPIC},   {WINHELP_KEY, "plot", 0, HH_KEYWORD_LOOKUP},
                 {WINHELP_PARTIALKEY, "pl", 0, HH_DISPLAY_SEARCH}, {WINHELP_MULTIKEY, "a", 0, HH_ALINK_LOOKUP},
                 {4, "", 0, -1},                              {258, "", 0, -1}};
    for (const auto &c : table) {
        html_help_request r;
        int ok = MapWinHelpCmdToHtmlHelpCmd(c.command, c.keyword, c.number, &r);
        // The command in r is looked at only after a success; a refusal is turned into the -1 of
        // the table.
        EXPECT_EQ(ok ? r.command : -1, c.mapped) << c.command;
        if (ok && c.command == WINHELP_CONTEXT) {
            EXPECT_EQ(r.number, 42);
        }
    }
    // Before the table: contents is the index, any other command with a
    // keyword a lookup of several keywords.
    html_help_request r;
    // The contents command ignores its keyword: "x" does not turn it into a lookup.
    ASSERT_TRUE(ConvertWinHelpCmdToHtmlHelpCmd(WINHELP_CONTENTS, "x", 0, &r));
    EXPECT_EQ(r.command, HH_DISPLAY_INDEX);
    // Command 4 is refused by the table but accepted here, because the keyword rule comes first
    // and does not ask which command it is.
    for (int command : {int{WINHELP_KEY}, int{WINHELP_PARTIALKEY}, 4}) {
        ASSERT_TRUE(ConvertWinHelpCmdToHtmlHelpCmd(command, "lm", 0, &r)) << command;
        EXPECT_EQ(r.command, HH_ALINK_LOOKUP);
        EXPECT_EQ(r.keyword, "lm");
    }
    // An empty keyword falls through to the table, so the partial key is a search again and
    // command 4 is refused.
    EXPECT_TRUE(ConvertWinHelpCmdToHtmlHelpCmd(WINHELP_PARTIALKEY, "", 0, &r));
    EXPECT_EQ(r.command, HH_DISPLAY_SEARCH);
    EXPECT_FALSE(ConvertWinHelpCmdToHtmlHelpCmd(4, "", 0, &r));
    CleanupHelpInfo(&r);
    EXPECT_EQ(r.command, -1);
    EXPECT_EQ(r.keyword, "");
}

class HelpDisplay : public kelb_test::LayerTest {};

TEST_F(HelpDisplay, AMaskedKeywordShowsTheRealPage) {
    // The process id keeps runs that share the temporary directory apart. The mask file's path is
    // derived from the help file's, and the help file itself is never created here.
    std::string chm = testing::TempDir() + "viewer_test_" + std::to_string(getpid()) + ".chm", hmx = HelpMaskPath(chm.c_str());
    FILE *f = std::fopen(hmx.c_str(), "w");
    ASSERT_TRUE(f);
    // One line of the mask file: the keyword asked for, a tab, and the page that is really shown.
    std::fputs("figure9\tplot.default\n", f);
    std::fclose(f);
    std::string topic;
    EXPECT_EQ(CallWinHelp(WINHELP_PARTIALKEY, chm.c_str(), "figure9", &topic), 1);
    EXPECT_EQ(topic, "plot.default");
    // A keyword that the mask does not list is passed on unchanged.
    EXPECT_EQ(CallWinHelp(WINHELP_KEY, chm.c_str(), "lm", &topic), 1);
    EXPECT_EQ(topic, "lm");
    // The query answers whether the keyword is masked: "lm" gives 0 although CallWinHelp has just
    // accepted it.
    EXPECT_EQ(QueryWinHelp(chm.c_str(), "figure9", 1, 0), 1);
    EXPECT_EQ(QueryWinHelp(chm.c_str(), "lm", 1, 0), 0);
    QUERY_MODE_RESULTS results;
    QueryWinHelp(chm.c_str(), "figure9", 1, 1, &results);
    EXPECT_EQ(results.query, 1);
    // The call takes an array of writable strings and a pointer to its count, hence the cast and
    // the variable for 1.
    char *names[1] = {const_cast<char *>(chm.c_str())};
    int one = 1;
    S_FreeHelpMask(names, &one);
    std::remove(hmx.c_str());
}

}  // namespace

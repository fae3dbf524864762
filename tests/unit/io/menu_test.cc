// The text menu: choices by number and by text, answers out of range, too
// long or missing, and the end of input.
#include "io_layer.h"
#include "io/menu.h"
#include "io/streams.h"
#include "io/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

// The menu on streams over temporary files in place of the standard ones.
class Menu : public kelb_test::LayerTest {
  protected:
    void SetUp() override {
        LayerTest::SetUp();
        saved_in = S_newio_stdin;
        saved_err = S_newio_stderr;
    }
    void TearDown() override {
        if (saved_in) S_newio_stdin = saved_in;
        if (saved_err) S_newio_stderr = saved_err;
        if (in) S_newio_fclose(in);
        if (err) S_newio_fclose(err);
        LayerTest::TearDown();
    }

    // Runs the menu with the given input; its result, with the text written.
    long run(char **items, long n, const char *title, const std::string &input) {
        // The streams of the run before go; the last run's stay for the test.
        if (in) S_newio_fclose(in);
        if (err) S_newio_fclose(err);
        FILE *in_fp = std::tmpfile(), *err_fp = std::tmpfile();
        std::fputs(input.c_str(), in_fp);
        std::rewind(in_fp);
        in = S_newio_open_from_stdio(in_fp, S_newio_file_write, S_newio_default_flush_test,
                                     S_newio_file_read);
        err = S_newio_open_from_stdio(err_fp, S_newio_file_write, S_newio_default_flush_test,
                                      S_newio_file_read);
        S_newio_stdin = in;
        S_newio_stderr = err;
        long choice = ::menu(items, n, title);
        S_newio_fflush(err);
        std::rewind(err_fp);
        output.clear();
        int c;
        while ((c = std::fgetc(err_fp)) != EOF) output += static_cast<char>(c);
        S_newio_stdin = saved_in;
        S_newio_stderr = saved_err;
        return choice;
    }

    S_newio_stream *saved_in = nullptr, *saved_err = nullptr, *in = nullptr, *err = nullptr;
    std::string output;
};

TEST_F(Menu, ChoosesByNumberOrByText) {
    char red[] = "red", green[] = "green";
    char *items[] = {red, green};
    const std::string listing = "Colours\n1: red\n2: green\nSelection: ";
    const std::string help = "Enter an item from the menu, or 0 to exit\n";
    struct Case {
        std::string input;
        long expected;
        std::string tail;  // what follows the listing
    } cases[] = {
        {"2\n", 2, ""},
        {"green\n", 2, ""},
        {"3\nred\n", 1, help + "Selection: "},
        {"0\n", 0, ""},
        {"", 0, ""},  // end of input
        {"-1\nblue\n", 0, help + "Selection: " + help + "Selection: "},
        {"green \n1\n", 1, help + "Selection: "},  // texts compare exactly
        {std::string(100, '2') + "\n1\n", 1, help + "Selection: "},  // too long: dropped whole
        {"red", 1, ""},  // a last line without its newline still counts
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(items, 2, "Colours", c.input), c.expected) << c.input;
        EXPECT_EQ(output, listing + c.tail) << c.input;
    }
}

TEST_F(Menu, NoTitleAndEndOfInputIsCleared) {
    char only[] = "only";
    char *items[] = {only};
    EXPECT_EQ(run(items, 1, nullptr, "5\n"), 0);
    EXPECT_EQ(output, "1: only\nSelection: Enter an item from the menu, or 0 to exit\nSelection: ");
    EXPECT_EQ(in->flags & (S_NEWIO_EOF | S_NEWIO_ERR), 0);
}

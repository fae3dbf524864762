// The S library sources of the operators, mathematical and summary
// functions parse, one expression per function they define.
#include <fstream>
#include <sstream>
#include <string>

#include "../ops_test_support.h"
#include "language/language.h"

namespace {

using ops_test::OpsTest;

// KELB_SOURCE_DIR, when set, replaces the directory derived from __FILE__. A file that can't be
// opened gives an empty string rather than an error, so the caller must check for that.
std::string library_file(const char *name) {
    std::string dir = __FILE__;
    dir = dir.substr(0, dir.find_last_of('/')) + "/../../..";
    if (const char *src = std::getenv("KELB_SOURCE_DIR")) dir = src;
    std::ifstream in(dir + "/library/main/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Top-level definitions: lines that start a name followed by "<-".
long definitions(const std::string &text) {
    // Only an unindented line with "<- function" on it counts. A definition whose "function"
    // starts on the next line would be missed and make the counts differ.
    long n = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#' && line[0] != '\t' && line[0] != ' ' &&
            line.find("<- function") != std::string::npos)
            n++;
    return n;
}

class OpsLibraryTest : public OpsTest {};

TEST_F(OpsLibraryTest, SourcesParse) {
    const struct {
        const char *file;
        // The lower bound catches lost definitions, which would otherwise shrink the parsed length
        // and the counted lines alike and go unnoticed.
        long at_least;
    } files[] = {{"builtins/ops.S", 22}, {"builtins/math.S", 29}, {"builtins/summary.S", 14}};
    for (const auto &f : files) {
        std::string text = library_file(f.file);
        ASSERT_FALSE(text.empty()) << f.file;
        s_object *parsed = nullptr;
        std::string message = error([&] { parsed = parse_text(text, ev); });
        ASSERT_EQ(message, "(no error)") << f.file;
        ASSERT_NE(parsed, nullptr);
        // Equality also means that no top-level expression other than a function definition may
        // stand in these files.
        EXPECT_EQ(parsed->length, definitions(text)) << f.file;
        EXPECT_GE(parsed->length, f.at_least) << f.file;
    }
}

}  // namespace

// A decimal-comma numeric locale for the tests of number formats.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kelb_test {

// Selects a decimal-comma numeric locale (made with localedef in a scratch
// directory when the system has none); false when none can be had.
inline bool decimal_comma_locale() {
    static std::string dir;
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    if (dir.empty()) {
        char tmpl[] = "/tmp/kelb-locale-XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir = tmpl;
        // The scratch locale goes with the test program (3 MB a run).
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
        std::string cmd = "localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return false;
        setenv("LOCPATH", dir.c_str(), 1);
    }
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

}  // namespace kelb_test

// libFuzzer target of the parser: any byte string is parsed as a whole
// source (source-file mode) or as lines collected by a front end (line
// mode); a syntax error is an ordinary outcome, a crash or a sanitizer
// report is a fault.  Run with -close_fd_mask=3 to keep error reports quiet.
#include "fuzz_engine.h"

#include "eval/eval.h"
#include "language/language.h"
#include "storage/storage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static evaluator_record *ev = kelb_fuzz::engine();
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char *>(data) + 1, size - 1);
    try {
        if (data[0] & 1) {
            parse_text(text, ev);
        } else {
            std::vector<std::string> lines;
            size_t start = 0;
            for (size_t i = 0; i <= text.size(); i++)
                if (i == text.size() || text[i] == '\n') {
                    lines.push_back(text.substr(start, i - start));
                    start = i + 1;
                }
            parse_lines_status(nullptr, &lines, 0, (data[0] & 2) != 0, ev);
        }
    } catch (const s_restart_exception &) {
    }
    kelb_fuzz::after_input(ev);
    return 0;
}

// libFuzzer target of the connection-string texts: a direct database
// source's "DIRECTDB:" text (split, joined again and split back to the same
// fields) and an ODBC connection string with its passwords masked for the
// trace.  A crash or a sanitizer report is a fault, and so is a source text
// whose fields do not survive the round trip.
#include "data/import/import.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> fields;
    if (directdb_split(text, &fields)) {
        // A source has six fields: join writes them all, and no more.
        fields.resize(6);
        std::vector<std::string> again;
        if (!directdb_split(directdb_join(fields), &again) || again != fields) __builtin_trap();
    }
    (void)trace_connection(text);
    return 0;
}

// libFuzzer target of one import reader, chosen when it is built
// (KELB_FUZZ_FILE_TYPE, the file-type code, and KELB_FUZZ_EXTENSION, the
// extension its file is given): any byte string is such a file, opened
// through the data-transfer layer as importData opens it, its dictionary
// read and every value of every record taken.  A refused file is an
// ordinary outcome; a crash, a read outside the file, a leak or a
// sanitizer report is a fault.  Run with -close_fd_mask=3.
#include "fuzz_engine.h"

#include "data/transfer/transfer.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// More rows than a seed holds, fewer than a slow input would take.
constexpr int kRowsMost = 20000;
volatile size_t kept;  // what was read, so that no read is left out

void read_all(int h, const std::string &path) {
    if (ST_OpenInputFile(h, KELB_FUZZ_FILE_TYPE, path.c_str()) != 0) return;
    const int n = ST_ReadDict(h);
    if (n < 0) return;
    size_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const char *name = ST_GetVarName(h, i);
        sum += name ? std::strlen(name) : 0;
        sum += static_cast<size_t>(ST_GetVarTypeExt(h, i) + ST_GetVarPrintWidth(h, i) + ST_GetVarNDec(h, i));
    }
    ST_SelectAllVarsExt(h, 1);
    for (int row = 0; row < kRowsMost && ST_ReadRecord(h) >= 0; ++row)
        for (int i = 0; i < n; ++i) {
            const void *value = nullptr;
            int type = 0;
            if (ST_GetVarData(h, i, &value, &type) != 0 || !value) continue;
            // Every value is read whole: a text to its end, a number's bytes.
            if (type == ST_STRING) sum += std::strlen(static_cast<const char *>(value));
            else sum += static_cast<size_t>(*static_cast<const double *>(value) != 0);
        }
    kept = sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const std::string path = kelb_fuzz::scratch_path("import_fuzz") + KELB_FUZZ_EXTENSION;
    static const bool present = ST_HaveBackend(KELB_FUZZ_FILE_TYPE, 0) == 1;
    if (!present || !kelb_fuzz::write_file(path, data, size)) return 0;
    const int h = ST_OpenEnvironment();
    if (h < 0) return 0;
    read_all(h, path);
    ST_CloseEnvironment(h);
    ::unlink(path.c_str());
    return 0;
}

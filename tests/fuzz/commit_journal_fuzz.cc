// libFuzzer target of the commit journals: any byte string is the journal a
// killed commit left in a database directory, found there by the next lock,
// which carries it out.  The first byte picks the journal: bit 0 the one
// holding the files' images, else the journal of renames; bit 1 puts this
// system's boot id on a "boot BOOT" line, as a journal written since the
// system started has it.  The directory holds a few files the journal may
// name, and a meta-data directory; a file beside the directory must come
// through untouched.  A journal refused or left in place is an ordinary
// outcome; a crash, a file changed outside the directory or a sanitizer
// report is a fault.  Run with -close_fd_mask=3.
#include "db/durable.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

bool write_text(const fs::path &path, const std::string &text) {
    std::FILE *fp = std::fopen(path.c_str(), "wb");
    if (!fp) return false;
    std::fwrite(text.data(), 1, text.size(), fp);
    return std::fclose(fp) == 0;
}

std::string read_text(const fs::path &path) {
    std::string text;
    if (std::FILE *fp = std::fopen(path.c_str(), "rb")) {
        char buffer[256];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, fp)) > 0;) text.append(buffer, n);
        std::fclose(fp);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const fs::path top = "/tmp/kelb_journal_fuzz_" + std::to_string(::getpid());
    static const fs::path dir = top / "db";
    static const fs::path beside = top / "beside";
    if (size == 0) return 0;
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "__Meta", ec);
    const std::string kept = "a file beside the database\n";
    if (!write_text(beside, kept)) return 0;
    for (const char *name : {"a", "b", "___t1", "___t2", "__Meta/a"})
        write_text(dir / name, std::string("old ") + name + "\n");
    std::string text(reinterpret_cast<const char *>(data + 1), size - 1);
    const std::string placeholder = "boot BOOT\n";
    size_t at = text.find(placeholder);
    if ((data[0] & 2) && at != std::string::npos)
        text.replace(at, placeholder.size(), "boot " + durable_boot_id() + "\n");
    if (!write_text(dir / ((data[0] & 1) ? DURABLE_DATA_JOURNAL : DURABLE_JOURNAL), text)) return 0;
    recover_commit_journal(dir.string());
    if (read_text(beside) != kept) __builtin_trap();
    if (fs::exists(top / "a") || fs::exists(top / "b")) __builtin_trap();
    return 0;
}

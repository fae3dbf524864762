// libFuzzer target of the reader of read.table: the first byte chooses the
// separator (white space, comma, tab or semicolon), whether the first line is
// a header, how many lines are skipped and whether text columns come as
// factors; the rest is the file.  Every column comes back as numbers, text
// or the codes of its levels, as long as the rows, or the first row of
// another width is named.  A read error is an ordinary outcome; a
// crash, a column of another length, a leak or a sanitizer report is a
// fault.  Run with -close_fd_mask=3.
#include "fuzz_engine.h"

#include "core/core.h"
#include "io/io.h"
#include "storage/storage.h"
#include "storage/storage_types.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

s_object *text(const char *s, evaluator_record *ev) {
    s_object *x = alcvec(S_MODE_CHAR, 1, ev);
    x->value.String[0] = c_s_cpy(s, ev);
    return x;
}

s_object *number(int32_t n, int mode, evaluator_record *ev) {
    s_object *x = alcvec(mode, 1, ev);
    x->value.Long[0] = n;
    return x;
}

// The columns agree with each other and with the rows' widths; the codes
// of a factor column are those of its levels, which are distinct.
void check(s_object *table) {
    if (!table || table->mode != S_MODE_LIST || table->length != 4) std::abort();
    s_object *columns = table->value.tree[0], *bad = table->value.tree[2], *levels = table->value.tree[3];
    if (bad->length) {
        if (bad->length != 3 || bad->value.Long[0] < 1 || bad->value.Long[1] == bad->value.Long[2]) std::abort();
        return;
    }
    long n = -1;
    for (long j = 0; j < columns->length; j++) {
        s_object *c = columns->value.tree[j];
        s_object *l = levels->value.tree[j];
        if (c->mode != S_MODE_DOUBLE && c->mode != S_MODE_CHAR && c->mode != S_MODE_INT) std::abort();
        if ((c->mode == S_MODE_INT) != (l->mode == S_MODE_CHAR)) std::abort();
        if (n >= 0 && c->length != n) std::abort();
        n = c->length;
        for (long i = 0; c->mode == S_MODE_CHAR && i < c->length; i++)
            if (!c->value.String[i]) std::abort();
        for (long i = 0; c->mode == S_MODE_INT && i < c->length; i++)
            if (c->value.Long[i] != static_cast<int32_t>(S_NA_WORD) && (c->value.Long[i] < 1 || c->value.Long[i] > l->length))
                std::abort();
        for (long k = 1; l->mode == S_MODE_CHAR && k < l->length; k++)
            if (std::strcmp(l->value.String[k - 1], l->value.String[k]) >= 0) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    static const std::string path = kelb_fuzz::scratch_path("table_text_fuzz");
    if (!kelb_fuzz::write_file(path, data + 1, size - 1)) return 0;
    evaluator_record *ev = kelb_fuzz::engine();
    static const char *separators[] = {"", ",", "\t", ";"};
    const char *sep = separators[data[0] & 3];
    const int header = (data[0] >> 2) & 1, skip = (data[0] >> 3) & 3, factors = (data[0] >> 5) & 1;
    try {
        s_object *na = alcvec(S_MODE_CHAR, 2, ev);
        na->value.String[0] = c_s_cpy("NA", ev);
        na->value.String[1] = c_s_cpy("", ev);
        check(s_read_table(text(path.c_str(), ev), text(sep, ev), text("\"'", ev), number(header, S_MODE_LGL, ev),
                           number(skip, S_MODE_INT, ev), na, number(factors, S_MODE_LGL, ev)));
    } catch (const s_restart_exception &) {
    }
    kelb_fuzz::after_input(ev);
    ::unlink(path.c_str());
    return 0;
}

/* Paradox files for the import tests, straight through pxlib:
 *   paradox_tool make FILE   writes the fixture table the tests read
 *   paradox_tool dump FILE   prints every record, one line each, fields
 *                            separated by tabs: NA for a null, numbers
 *                            with 17 digits, dates as yyyy-mm-dd and
 *                            timestamps as yyyy-mm-dd hh:mm:ss.mmm
 * Dates are placed on the calendar by pxlib's own day-number routines. */
#include <paradox.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* pxlib counts days from 1 January of year 1 as day 1. */
static long px_day(int y, int m, int d) { return PX_GregorianToSdn(y, m, d) - 1721425; }

/* The value comes from the document's allocator, so it must go back through doc->free, as make
   does after each insert. */
static pxval_t *val(pxdoc_t *doc, int type) {
    pxval_t *v;
    MAKE_PXVAL(doc, v);
    v->type = type;
    return v;
}

/* Writes three records that between them cover ordinary values, a single null, and nulls in all
   fields but one. Returns 1 if the file cannot be created or a record is refused. */
static int make(const char *path) {
    pxdoc_t *doc = PX_new();
    pxfield_t *f = (pxfield_t *)doc->malloc(doc, 7 * sizeof(pxfield_t), "fields");
    const char *names[7] = {"name", "qty", "big", "price", "ok", "born", "stamp"};
    const char types[7] = {pxfAlpha, pxfShort, pxfLong, pxfNumber, pxfLogical, pxfDate, pxfTimestamp};
    /* Lengths in bytes as stored in the record; for the alpha field this is its widest text. */
    const int lens[7] = {10, 2, 4, 8, 1, 4, 8};
    for (int i = 0; i < 7; ++i) {
        f[i].px_fname = PX_strdup(doc, names[i]);
        f[i].px_ftype = types[i];
        f[i].px_flen = lens[i];
        f[i].px_fdc = 0;
    }
    if (PX_create_file(doc, f, 7, path, pxfFileTypNonIndexDB) < 0) return 1;
    struct {
        const char *name;
        int qty, big;
        double price;
        int ok, y, m, d, ty, tm, td;
        long ms;
        int nulls; /* bit i: field i is null */
    } rows[3] = {
        {"alpha", 3, 100000, 1.5, 1, 2020, 1, 2, 2020, 1, 2, 37800000L, 0},
        {"beta", -2, -7, 0, 0, 1960, 1, 1, 1899, 12, 30, 21600000L, 1 << 3},
        {"", 0, 0, -2.25, 0, 0, 0, 0, 0, 0, 0, 0, 0x7f & ~(1 << 3)},
    };
    for (int r = 0; r < 3; ++r) {
        pxval_t *rec[7];
        for (int i = 0; i < 7; ++i) {
            rec[i] = val(doc, types[i]);
            /* Bit i belongs to field i in the order of names. The third row's 0x7f & ~(1 << 3) is
               0x77, so only its price, -2.25, is present. */
            rec[i]->isnull = (rows[r].nulls >> i) & 1;
        }
        rec[0]->value.str.val = (char *)rows[r].name;
        rec[0]->value.str.len = (int)strlen(rows[r].name);
        rec[1]->value.lval = rows[r].qty;
        rec[2]->value.lval = rows[r].big;
        rec[3]->value.dval = rows[r].price;
        rec[4]->value.lval = rows[r].ok;
        /* A null date is left unconverted, because the zeros standing in its row are no calendar
           date. */
        if (!rec[5]->isnull) rec[5]->value.lval = px_day(rows[r].y, rows[r].m, rows[r].d);
        /* A timestamp is the day number times the milliseconds of a day, plus the time of day.
           2020-01-02 is day 737426, and 37800000 ms is 10:30, giving 63713644200000, which a
           double holds exactly. */
        if (!rec[6]->isnull)
            rec[6]->value.dval = (double)px_day(rows[r].ty, rows[r].tm, rows[r].td) * 86400000.0 + (double)rows[r].ms;
        if (PX_insert_record(doc, rec) < 0) return 1;
        for (int i = 0; i < 7; ++i) doc->free(doc, rec[i]);
    }
    PX_close(doc);
    PX_delete(doc);
    return 0;
}

/* Prints a header of name:type pairs, then walks each raw record field by field. Returns 1 when
   the file does not open or a read fails, with the lines printed so far already out. */
static int dump(const char *path) {
    pxdoc_t *doc = PX_new();
    if (PX_open_file(doc, path) < 0) return 1;
    const int n = PX_get_num_fields(doc), rows = PX_get_num_records(doc);
    pxfield_t *f = PX_get_fields(doc);
    for (int i = 0; i < n; ++i) printf("%s%s:%d", i ? "\t" : "", f[i].px_fname, f[i].px_ftype);
    printf("\n");
    char *buf = malloc(PX_get_recordsize(doc) + 1);
    int status = 0;
    for (int r = 0; r < rows && !status; ++r) {
        if (!PX_get_record(doc, r, buf)) {
            status = 1;
            break;
        }
        /* at steps through the record by the declared field lengths, so each path that goes on to
           another field, the null one included, must advance it. */
        char *at = buf;
        for (int i = 0; i < n; ++i) {
            const int len = f[i].px_flen;
            int y, m, d, rc = -1;
            long l = 0;
            short sh = 0;
            /* text is set only by the alpha reader; the other types format into out. */
            char b = 0, *text = NULL;
            double x = 0;
            char out[64] = "";
            if (i) printf("\t");
            /* A null field is all zero bytes, whatever pxlib's readers say. */
            int zero = 1;
            /* Paradox flips the sign bit of stored numbers, so a real 0, such as the ok of beta,
               still has a nonzero byte. An empty alpha field does print as NA. */
            for (int k = 0; k < len; ++k) zero &= at[k] == 0;
            if (zero) {
                printf("NA");
                at += len;
                continue;
            }
            switch (f[i].px_ftype) {
            case pxfAlpha: rc = PX_get_data_alpha(doc, at, len, &text); break;
            case pxfShort:
                rc = PX_get_data_short(doc, at, len, &sh);
                snprintf(out, sizeof out, "%d", sh);
                break;
            case pxfLogical:
                rc = PX_get_data_byte(doc, at, len, &b);
                snprintf(out, sizeof out, "%d", b);
                break;
            case pxfNumber:
                rc = PX_get_data_double(doc, at, len, &x);
                /* Seventeen significant digits are enough to recover any double exactly. */
                snprintf(out, sizeof out, "%.17g", x);
                break;
            case pxfDate:
                rc = PX_get_data_long(doc, at, len, &l);
                /* Adds back the offset that px_day takes off. */
                PX_SdnToGregorian(l + 1721425, &y, &m, &d);
                snprintf(out, sizeof out, "%04d-%02d-%02d", y, m, d);
                break;
            case pxfTimestamp: {
                rc = PX_get_data_double(doc, at, len, &x);
                /* The cast drops the time of day and the remainder keeps it: 63713644200000 splits
                   into day 737426 and 37800000 ms, printed as 10:30:00.000. */
                const long day = (long)(x / 86400000.0);
                long rest = (long)(x - (double)day * 86400000.0);
                PX_SdnToGregorian(day + 1721425, &y, &m, &d);
                snprintf(out, sizeof out, "%04d-%02d-%02d %02ld:%02ld:%02ld.%03ld", y, m, d, rest / 3600000,
                         rest / 60000 % 60, rest / 1000 % 60, rest % 1000);
                break;
            }
            default:
                /* Takes the types without a case of their own, the fixture's pxfLong among them. */
                rc = PX_get_data_long(doc, at, len, &l);
                snprintf(out, sizeof out, "%ld", l);
            }
            if (rc < 0) {
                /* The break leaves only the field loop; status then ends the record loop, after
                   the line's newline. */
                status = 1;
                break;
            }
            /* A reader's 0 also means null; otherwise text wins over out when the alpha reader
               supplied it. */
            printf("%s", rc == 0 ? "NA" : text ? text : out);
            if (text) doc->free(doc, text);
            at += len;
        }
        printf("\n");
    }
    free(buf);
    PX_close(doc);
    PX_delete(doc);
    return status;
}

/* Exits with 2 for a wrong command line, 1 when make or dump fails, and 0 on success. */
int main(int argc, char **argv) {
    if (argc != 3) return 2;
    if (strcmp(argv[1], "make") == 0) return make(argv[2]);
    if (strcmp(argv[1], "dump") == 0) return dump(argv[2]);
    return 2;
}

// Line input: the module-wide line scanner that scan(), the dump restore
// and the parser read connections through (buffer, scan position, pushed
// text first, prompting, echo, CR removal, fixed-width fields), its save
// stack for nested readers, and the simple console reader S_readline.
#pragma once

#include "io/connections.h"

#include <S.h>

struct evaluator_record;

// The scanner state (one set; nested readers save and restore it).
struct line_scanner {
    char *buffer;             // current line, a newline and a zero; capacity + 2 bytes
    long capacity;            // usable bytes of the buffer
    long alloc_frame;         // storage frame the buffer was allocated in
    char *scan;               // next character to scan
    s_connection *connection; // connection being read, or null
    int opened_here;          // set-up opened the connection (the call closes it)
    S_newio_stream *stream;   // stream being read
    int end_of_input;         // no further line could be read
    long line_count;          // lines read since scan() began
    long item_count;          // number of the next item (prompts)
    int separator;            // field separator, 0 for white space
    int multi_line, flush, terminal, blank_ends;  // scan() flags
    // fixed widths
    int widths_active;
    long *widths;             // cumulative end columns
    long n_widths;
    long width_field, width_column;
    // strip state
    int strip_active;
    int *strip;
    long n_strip, strip_field;
};

line_scanner *scanner_state();

void push_buf_stack(evaluator_record *ev);
void pop_buf_stack(evaluator_record *ev);

s_connection *con_setup_input(s_object *connection, int *opened_here, evaluator_record *ev);
// The same over a live record (no S object).
s_connection *con_setup_input_record(s_connection *record, evaluator_record *ev);
char *s_get_line(evaluator_record *ev);
int scan_next_line(int keep_blank, evaluator_record *ev);
int scan_skip_lines(long n, evaluator_record *ev);
void scan_grow_buffer(long used, evaluator_record *ev);
char *con_get_line(s_connection *record, long size, evaluator_record *ev);
void con_get_all(s_connection *record, long size, evaluator_record *ev);
void echo_to_input(evaluator_record *ev);
void reset_scan_field_modes();
// Activates fixed-width fields (cumulative end columns computed from widths).
void set_scan_widths(const long *widths, long n, int separator);

extern "C" {
S_EXPORT void S_dos_string_to_unix(char *text);
S_EXPORT void S_readline(char **line, int *status, char **prompt);
}

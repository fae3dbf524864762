// The I/O state, the types header of the I/O layer (its face is io/io.h):
// the mutable state of src/io/ that belongs to one engine, reached through
// io_st().  Every field carries its initial value;
// drop_io_state gives the record back (the next use makes it anew).
//
// The standard streams and the audit and parser streams stay exported data
// (S_newio_stdout ...): the front end and compiled code reach them by name.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/evaluator.h"
#include "io/io.h"
#include "platform/platform.h"
#include "platform/platform_types.h"

struct name_table;
struct s_connection;

// An echo stream of the sinks: its private copy of the live record.
struct echo_fifo {
    s_connection *record = nullptr;
    S_newio_stream *stream = nullptr;
};

// An entry of the older sink stack.
struct old_sink {
    S_newio_stream saved;     // copy of the stream record
    S_newio_stream *stream;   // stream opened for the sink
    int pipe;
};

// A line scanner saved by a nested reader.
struct saved_scan {
    char *buffer;
    long capacity;
    long alloc_frame;
    char *scan;
    s_connection *connection;
    S_newio_stream *stream;
    int opened_here;
    int end_of_input;
    saved_scan *next;
};

// What the I/O layer holds for the session and its front end.
struct io_session_facts {
    app_modes modes;  // the front end's modes, read on first use
    s_evaluating_callback evaluating_callback = nullptr;  // the front end's keep-alive
    long callback_calls = 0;          // calls since the last callback
    long callback_frequency = 20;     // calls between callbacks
    std::string work_directory;       // the session's directory for output files
    bool work_directory_set = false;  // work_directory is chosen
    s_connection *audit_connection = nullptr;  // the record owning the audit stream
    bool monitors_set = false;        // the session has a monitor (timer) set
    bool readers_served = false;      // the session's event loop serves the readers
    // The event loop's serving, for the wait for input (io_input_waiting):
    int current_fd = -1;              // descriptor of the reader being served
    bool served_once = false;         // its first wait is spent (the loop saw it ready)
    bool current_serving = false;     // a reader is being served (its descriptor may be -1)
    timeval event_timeout = {0, 1000};  // the loop's wait
    bool sub_event = false;           // monitors run within a task's evaluation
};

struct io_state {
    ~io_state();

    // ---- frontend_io.cc: the client's handlers, looked up in the host once
    bool message_lookup_pending = true;      // engine_message not yet looked up
    S_engine_message_fn engine_message = nullptr;
    bool notify_lookup_pending = true;       // engine_notify not yet looked up
    S_notification_fn engine_notify = nullptr;

    // ---- streams.cc
    long write_chunk = 65536;  // file write hook piece size; < 1 = one write
    long read_chunk = 65536;   // block read piece size; < 1 = one read
    bool highlight = false;    // DEBUG and an xterm: mark front-end bytes

    // ---- connections.cc
    std::unordered_set<std::string> *text_pool = nullptr;  // interned texts; node-stable
    s_connection *default_record = nullptr;                // template of new records (malloc)
    std::unordered_map<int32_t, s_connection *> con_table; // tag -> live record
    std::vector<int32_t> fd_tags;                          // descriptor -> current tag
    int32_t tag_counter = 0;                               // last tag handed out
    std::map<std::pair<uint64_t, uint64_t>, s_connection *> inode_table;  // open files by identity
    std::vector<unsigned char> open_files;                 // 1: opened through the layer
    s_connection *current_con = nullptr;                   // named in I/O errors
    s_connection *last_opened = nullptr;                   // closed by close_last_connection
    int32_t session_id = 0;                                // this session's identity

    // ---- connection_open.cc
    std::string temp_name;     // the session's temporary file
    int last_pipe_status = 0;  // exit status of the last pipe closed
    // Files opened to be written anew ("w", "wb"): each stream writes a
    // temporary that takes the file's name when the stream is closed after
    // a whole write (see platform/platform_types.h).
    std::map<S_newio_stream *, std::unique_ptr<replacing_file>> replacing;
    // The folders files were written anew in this session: a killed
    // writer's temporaries are looked for in each at its first write only
    // (a loop that writes many files there reads it once).
    std::set<std::string> swept_folders;
    // A file whose new contents could not be written whole, found by the
    // close under way (its old contents kept), and the cause; the close of
    // the connection reports it once its records are in order.
    std::string unwritten_file;
    int unwritten_error = 0;

    // ---- clipboard_connection.cc
    s_connection *clip_live = nullptr;  // the live clipboard record
    long clip_nesting = 0;              // top-level evaluations using it

    // ---- io_hooks.cc
    int gui_override = 0;  // the graphical front end's interactive override
    // What the session and its front end set; it goes with the session's
    // record (drop_session_state).
    io_session_facts session;

    // ---- readers.cc
    std::vector<task_reader> readers;  // standard input first; capacity 10 at first
    fd_set read_mask{};                // descriptors of the readers that have one
    bool mask_ready = false;           // read_mask is cleared
    int highest_fd = 1;                // highest descriptor + 1
    long last_served = -1;             // reader served last (round robin)

    // ---- line_input.cc
    line_scanner scanner{};            // the scanner every line reader shares
    std::vector<long> width_ends;      // cumulative end columns of the fixed-width fields
    saved_scan *scan_stack = nullptr;  // scanners saved by nested readers

    // ---- print.cc
    int print_quote = 0;  // character values between double quotes
    int print_right = 0;  // character values right-justified

    // ---- scan.cc
    int fix_integer_scan = 1;  // integer fields go through the general number reader

    // ---- session_log.cc
    int log_verbose = 0;                  // the verbose setting of the session log
    S_newio_stream *log_stream = nullptr; // the session log

    // ---- sinks.cc
    int pushed[3] = {0, 0, 0};  // entries pushed per stack
    int sink_number = 0;        // output sinks in effect
    s_connection *echo_con = nullptr;       // live echo connection
    bool echo_opened_here = false;          // the echo connection was opened for the echo
    S_newio_stream *echo_target = nullptr;  // its write stream
    std::string echo_prefix;                // remembered echo text
    echo_fifo out_fifo, err_fifo;           // the echo copies of output and messages
    bool echo_on = false;                   // echoing in effect
    std::vector<old_sink> *old_stack = nullptr;  // the older sink stack
    long old_count = 0;                          // its entries in effect
    std::string audit_name;                      // the audit file's name
    char no_audit_name[1] = "";                  // the name given while there is none

    // ---- structure_sizes.cc
    name_table *struct_table = nullptr;  // sizes of the engine's records by name

    // ---- text_quoting.cc
    int use_isprint = 1;  // S_set_use_isprint_in_deparse

    // ---- frontend_io.cc: the host's pointer-sized request handler
    bool request_lookup_pending = true;      // engine_request not yet looked up
    S_engine_request_fn engine_request = nullptr;
};

KELB_STATE_ACCESSOR(io_state, io, io_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_io_state(engine_record &engine);

// The data-transfer layer's state: the environments by handle, each with its
// open files, dictionary, current record, settings and filter, reached
// through transfer_st().  drop_transfer_state closes every file and frees it.
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/transfer_state.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <memory>
#include <random>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/evaluator.h"
#include "data/transfer/backends.h"
#include "data/transfer/transfer.h"

struct st_filter;  // data/transfer/filter_language.h

struct st_env {
    std::string error;                 // the last failure's text
    std::string warning;               // what the last open or close changed of the data, or empty
    st_text_settings txt;
    std::vector<st_var> vars;          // the dictionary, read or defined
    std::vector<st_value> values;      // the current record, one per variable
    std::unique_ptr<st_reader> reader;
    std::unique_ptr<st_writer> writer;
    std::shared_ptr<st_filter> filter; // rows a read keeps; null keeps every row
    long rownum = 0;                   // records taken from the file so far
    long min_row = 0, max_row = 0;     // records read, from 1 (0: no limit), for back-ends without ranges
    int seed = 0;                      // sampling seed; 0 or less: the default
    std::string db[7];                 // database settings by ST_DB_ parameter
    std::string odbc_driver;           // direct database rows: the ODBC driver named in the connection
    int log_level = 0;                 // the layer's own log: 0 off, 1 failures, 2 also opens and closes
    std::string log_path;
    int window = 0;                    // the front end's window, for dialogs a driver shows
    std::vector<std::pair<std::string, std::string>> sources;  // ST_DBReadSources: name, driver
    std::vector<std::pair<std::string, std::string>> tables;   // ST_GetNTables: name, qualified name
    int append = 0;                    // writing to a database: add rows to an existing table
    int vlabel_as_number = 0;          // labelled numbers are read as numbers, not their labels
    std::mt19937 rng;                  // the sampling words' generator, seeded by ST_ParseWhere
    bool dict_read = false;
    int wks_read_mode = 2;             // ST_SetWksReadMode, kept
    int caller = 0;                    // option 9: 1 when the engine's import code calls, kept
    std::string read_date_format;      // text input: dates by this S input format; empty: the built-in forms
    std::string write_date_format[3];  // text output by kind (0 date, 1 time, 2 datetime); empty: ISO forms
    ~st_env();
};

struct transfer_state {
    std::vector<std::unique_ptr<st_env>> envs;  // by handle; a freed handle is null
    int (*date_parser)(const char *, std::string_view, double *, int *) = nullptr;  // ST_SetDateParser
    int (*date_writer)(const char *, double, std::string *) = nullptr;              // ST_SetDateWriter
};

KELB_STATE_ACCESSOR(transfer_state, transfer, transfer_st)

// The environment of a handle, or null.
st_env *st_env_of(int h);

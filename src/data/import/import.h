// The dataset engine of importData and exportData: the file-type table
// and its lookups, datasets and variables over the data-transfer layer,
// reading blocks into rows, the settings given to a source, row and column
// selection, direct database sources and their credentials, day numbers of
// the older date class, and the trace of the calls into the layer.  S
// reaches the entries by name through .Call; the rest of the engine names
// only what is below.
#pragma once

#include <string>
#include <vector>

struct engine_record;

// ---- Direct database sources: the "DIRECTDB:" text of a source ----

// "DIRECTDB:" then the six fields joined by ","; a "," or "\" inside a
// field is escaped with "\".  directdb_split is false for a text without
// the prefix; fields absent at the end are not in the vector.
std::string directdb_join(const std::vector<std::string> &fields);
bool directdb_split(const std::string &text, std::vector<std::string> *fields);

// ---- The trace: what may be written of a connection ----

// A connection string with the value of every PWD= or PASSWORD= attribute
// masked, and a DIRECTDB: text with its password field masked.
std::string trace_connection(const std::string &text);

// ---- State: the open datasets behind the S data handles ----

// Closes every open dataset and frees the engine's record of this folder
// (null leaves it alone).
void drop_import_state(engine_record &engine);

// Direct database sources: named connection settings (driver tag, server,
// database, user) for the database rows of the file-type table, kept one a
// line in .Prefs/datasources.ini under S_PROJ as "DIRECTDB:" texts, with
// their passwords in the per-user password file, never in the sources file.
// The operations report failure by their results and never raise.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/direct_sources.h is private to src/data/import/: include data/import/import.h"
#endif

#include <S.h>

#include <string>
#include <vector>

#include "data/import/import.h"

struct direct_source {
    std::string name, tag, server, database, user, password;
};

// The sources file's path; 0 when S_PROJ is unset or empty.
int STQV_DirectDBGetINIPathName(std::string *path);
// The lines up to the first empty one; -1 when the file cannot be read.
int STQV_DirectDBSources_ReadFromFile(std::vector<std::string> *lines, const std::string &path);
// Releases the lines read (the vector owns them: it is emptied).
void STQV_DirectDBSources_ArrayFree(std::vector<std::string> *lines, int n);
// Replaces the file with the lines, each ended by CR LF; the lines written,
// 0 when the file cannot be made.
int STQV_DirectDBSources_WriteToFile(const std::vector<std::string> &lines, const std::string &path);

std::string STQV_DirectDBEncodeConnectionString(const direct_source &s);
// 1 when the text holds at least a name and a tag; valid gets the source's
// usability and code the tag's library code (-1 none).  An empty password
// field is filled from the password file.
int STQV_DirectDBDecodeConnectionString(const std::string &text, int *valid, int *code, direct_source *out);
int STQV_DirectDBSourceInfoIsValid(const direct_source &s);
int STQV_DirectDBIsSource(const std::string &name, int *valid);
int STQV_DirectDBGetSourceInfo(const std::string &name, int *valid, int *code, direct_source *out, int *position);
// The connection string of a found and usable source, its password field
// empty (the password file holds it); 0 otherwise.
int STQV_DirectDBGetConnectionString(const std::string &name, int *valid, int *code, std::string *out);
// Stores a source at position (decimal text; none, below 1 or past the end
// appends); 1 on success.  The password goes to the password file.
int STQV_DirectDBSetSourceInfo(const direct_source &s, const std::string &position);
int STQV_DirectDBRemoveSourceInfo(const std::string &position);
// The names of the sources, the file made with one line per installed
// driver when missing; the number of lines.
int STQV_DirectDBGetSources(std::vector<std::string> *names);
void STQV_DirectDBGetSources_free(std::vector<std::string> *names, int n);
// The library codes of the drivers (installed ones only when asked).
int STQV_DirectDBCodes(std::vector<int> *codes, int installed_only);
void STQV_DirectDBCodes_free(std::vector<int> *codes);
// The code is one of the direct database rows (42 to 45).
int STQV_IsDirectDatabaseType(int code);

extern "C" {
S_EXPORT s_object *s_IsDirectDBSource(s_object *name, s_object *valid);
// name, tag, server, database, user and the password masked; NULL unless usable.
S_EXPORT s_object *s_DirectDBDecodeConnectionString(s_object *text);
}

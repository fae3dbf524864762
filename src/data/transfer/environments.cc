// The data-transfer operations over the environment table: settings, the
// dictionary and selection, reading records through the filter, and
// writing records, each handed to the back-end of the open file.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "data/transfer/filter_language.h"
#include "data/transfer/transfer.h"
#include "data/transfer/text_values.h"
#include "data/transfer/transfer_state.h"

// Keeps a table of environments addressed by small integer handles and passes each file operation
// to the reader or writer that environment holds. For input, a successful open fills the
// dictionary and sizes the value slots, then each read overwrites the slots until a record passes
// the row range and the filter. For output, the caller builds the dictionary, opens the file, sets
// the slots and writes them record by record. Variables and values are parallel arrays indexed
// alike. Failures come back as negative codes, with the text kept in the environment for many of
// them.
st_env::~st_env() = default;

// Turns a handle into its environment, or null when the handle is negative, past the table or
// closed. The table holds pointers, so an environment stays at its address when the table grows.
st_env *st_env_of(int h) {
    auto &envs = transfer_st().envs;
    return h >= 0 && static_cast<size_t>(h) < envs.size() ? envs[h].get() : nullptr;
}

void drop_transfer_state(engine_record &engine) {
    // Deleting a null pointer does nothing, so a second call is harmless once the pointer below
    // has been cleared.
    delete engine.transfer;  // the environments' destructors close their files
    engine.transfer = nullptr;
}

namespace {

// Returns -1 so that a caller can store the reason and leave in one statement.
int fail(st_env &env, std::string why) {
    env.error = std::move(why);
    return -1;
}

// The layer's own log (options 73, the level, and 74, the file): level 1
// records failures, level 2 also the files opened and closed.
void layer_log(const st_env &env, int level, const std::string &what) {
    if (env.log_level < level || env.log_path.empty()) return;
    // The file is opened and closed for each line, so every entry is on disk when the call
    // returns. A log that cannot be opened is skipped without disturbing the transfer.
    if (std::FILE *f = std::fopen(env.log_path.c_str(), "a")) {
        std::fprintf(f, "%s\n", what.c_str());
        std::fclose(f);
    }
}

// Hands rc back unchanged, because callers differ in their failure code: ST_ReadRecord needs -2
// where the open calls use -1. The error text must be set before this is called.
int logged_failure(const st_env &env, const char *call, int rc) {
    layer_log(env, 1, std::string(call) + " failed: " + env.error);
    return rc;
}

// Accepts a null environment, so the result of st_env_of can be passed straight in without a
// separate test.
bool var_ok(const st_env *env, int i) { return env && i >= 0 && static_cast<size_t>(i) < env->vars.size(); }

}  // namespace

int ST_OpenEnvironment() {
    auto &envs = transfer_st().envs;
    // The lowest free slot is reused before the table grows: with handles 0, 1 and 2 open, closing
    // 1 makes the next open return 1 again. A handle kept after closing may therefore name a
    // different environment later.
    for (size_t i = 0; i < envs.size(); ++i)
        if (!envs[i]) {
            envs[i] = std::make_unique<st_env>();
            return static_cast<int>(i);
        }
    envs.push_back(std::make_unique<st_env>());
    return static_cast<int>(envs.size() - 1);
}

int ST_CloseEnvironment(int h) {
    if (!st_env_of(h)) return -1;
    ST_CloseFiles(h);
    // The slot is emptied, not erased, because erasing it would shift the handles of the
    // environments after it.
    transfer_st().envs[h].reset();
    return 0;
}

namespace {
// An environment without files, as a new one starts.
void forget_files(st_env &env) {
    env.writer.reset();
    env.reader.reset();
    env.filter.reset();
    env.vars.clear();
    env.values.clear();
    env.rownum = 0;
    env.dict_read = false;
    env.read_date_format.clear();
    for (std::string &f : env.write_date_format) f.clear();
}
}  // namespace

int ST_CloseFiles(int h) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    int rc = 0;
    // Cleared before the writer closes, so a warning raised while closing survives for
    // ST_GetWarningMsg.
    env->warning.clear();
    // The writer must close while the variables are still there, as it is handed the environment.
    // A failure is remembered in rc, and the files are forgotten all the same.
    if (env->writer && env->writer->close(*env) < 0) rc = logged_failure(*env, "ST_CloseFiles", -1);
    if (env->reader || env->writer) layer_log(*env, 2, "files closed");
    forget_files(*env);
    return rc;
}

// Unlike ST_CloseFiles, does not call the writer's close, so no closing error can be reported.
int ST_DropFiles(int h) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    if (env->reader || env->writer) layer_log(*env, 2, "files dropped");
    forget_files(*env);
    return 0;
}

// Direction 1 sets the single read format and ignores kind; direction 2 sets one of three write
// formats, kind 0 to 2. A null format clears the setting. Closing or dropping the files also
// clears them, so they have to be set again for the next file.
int ST_SetDateFmt(int h, int direction, int kind, const char *format) {
    st_env *env = st_env_of(h);
    if (!env || (direction != 1 && direction != 2)) return -1;
    if (direction == 1) env->read_date_format = format ? format : "";
    else if (kind >= 0 && kind <= 2) env->write_date_format[kind] = format ? format : "";
    else return -1;
    return 0;
}

void ST_SetDateParser(st_date_parser parser) { transfer_st().date_parser = parser; }
void ST_SetDateWriter(st_date_writer writer) { transfer_st().date_writer = writer; }

// The pointer refers to the environment's own string, so copy the text before another call changes
// it or closes the environment.
const char *ST_GetErrorMsg(int h) {
    st_env *env = st_env_of(h);
    return env ? env->error.c_str() : "";
}

const char *ST_GetWarningMsg(int h) {
    st_env *env = st_env_of(h);
    return env ? env->warning.c_str() : "";
}

// Several numbers share one setting: 1 and 16 both set the seed, 3 and 75 both set append. An
// option not listed here is accepted with 0 and changes nothing.
int ST_SetOption(int h, int option, int value, const char *text) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    if (option == 1 || option == 16) env->seed = value;
    if (option == 2) env->vlabel_as_number = value;
    if (option == 3 || option == 75) env->append = value;
    // The sense is inverted: value 0 turns separate on, and any other value turns it off.
    if (option == 11) env->txt.separate = value == 0;
    if (option == 65) env->min_row = value;
    if (option == 66) env->max_row = value;
    if (option == 73) env->log_level = value;
    if (option == 74) env->log_path = text ? text : "";
    if (option == 9) env->caller = value;
    return 0;
}

int ST_DBSetParm(int h, int, int parameter, const char *text) {
    st_env *env = st_env_of(h);
    if (!env || parameter < 0 || parameter > ST_DB_SQL) return -1;
    env->db[parameter] = text ? text : "";
    return 0;
}

std::string ST_DBGetParm(int h, int, int parameter) {
    st_env *env = st_env_of(h);
    if (!env || parameter < 0 || parameter > ST_DB_SQL) return "";
    // The connection string is asked of ST_DBConnectionString, while other parameters come back as
    // stored. An empty result can mean a bad handle, a bad parameter or one that was not set.
    return parameter == ST_DB_CONNECTION ? ST_DBConnectionString(h) : env->db[parameter];
}

// Asks the factory for a back-end and discards it at once; a null result means the type has none
// in that direction.
int ST_HaveBackend(int type, int write) { return write ? make_writer(type) != nullptr : make_reader(type) != nullptr; }

// Each setter stores its value unchecked and fails only on a bad handle, so range checks are left
// to the code that reads the setting.
#define KELB_TXT_SETTING(fn, field)          \
    int fn(int h, int v) {                   \
        st_env *env = st_env_of(h);          \
        if (!env) return -1;                 \
        env->txt.field = v;                  \
        return 0;                            \
    }
KELB_TXT_SETTING(ST_TxtDelimiter, delim)
KELB_TXT_SETTING(ST_TxtQuoteChar, quote)
KELB_TXT_SETTING(ST_TxtReadVnames, vname_row)
KELB_TXT_SETTING(ST_TxtWriteVnames, write_vnames)
KELB_TXT_SETTING(ST_TxtCenturyCutoff, century_cutoff)
KELB_TXT_SETTING(ST_TxtDecimalPoint, decimal)
KELB_TXT_SETTING(ST_Txt000Punct, thousands)
KELB_TXT_SETTING(ST_TxtSeparateDelimiters, separate)
KELB_TXT_SETTING(ST_SetWksPage, page)
KELB_TXT_SETTING(ST_TxtWriteCentury, write_century)
KELB_TXT_SETTING(ST_TxtWriteSchema, write_schema)
KELB_TXT_SETTING(ST_SetSasStyle, sas_style)
KELB_TXT_SETTING(ST_TxtMaxCols, max_cols)
KELB_TXT_SETTING(ST_TxtMaxLineWidth, max_line_width)
KELB_TXT_SETTING(ST_TxtLookMaxLines, look_max_lines)
#undef KELB_TXT_SETTING

int ST_SetWksRange(int h, int first_row, int first_col, int last_row, int last_col) {
    // The worksheet call takes row and column in pairs, the text call takes both rows first, hence
    // the changed order.
    return ST_TxtSetRange(h, first_row, last_row, first_col, last_col);
}

int ST_SetWksNameRow(int h, int mode, int row) {
    if (mode == ST_VN_NOLAB) return ST_TxtReadVnames(h, 0);
    // The row counts from 0 here but is stored plus one, which leaves 0 to mean no names row: row
    // 0 is stored as 1, row 4 as 5.
    if (mode == ST_VN_GOTO && row >= 0) return ST_TxtReadVnames(h, row + 1);
    return -1;
}

int ST_SetWksNoVnames(int h, int on) { return ST_TxtWriteVnames(h, on ? 0 : 1); }

int ST_TxtWritePrecision(int h, int digits) {
    st_env *env = st_env_of(h);
    if (!env || digits < 1 || digits > 17) return -1;
    env->txt.write_precision = digits;
    return 0;
}

int ST_SetNaString(int h, int direction, const char *text) {
    st_env *env = st_env_of(h);
    if (!env || direction != 1) return -1;
    env->txt.na_string = text ? text : "";
    return 0;
}

int ST_TxtSetRange(int h, int first_row, int last_row, int first_col, int last_col) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->txt.first_row = first_row;
    env->txt.last_row = last_row;
    env->txt.first_col = first_col;
    env->txt.last_col = last_col;
    return 0;
}

int ST_DefineAsciiVar(int h, int i, const char *name, int type, int width, int decimals, int line, int column) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    // Index -1 is accepted and defines nothing.
    if (i == -1) return 0;
    // Only the next free index is accepted: after two variables, i must be 2. This keeps the
    // caller's numbering equal to the positions in the dictionary.
    if (i != static_cast<int>(env->vars.size())) return fail(*env, "variables must be defined in order");
    if (width < 1 || column < 0 || line < 0) return fail(*env, "bad width or position of variable " + std::string(name));
    st_var v;
    v.name = name;
    v.type = type;
    v.width = width;
    v.ndec = decimals;
    v.line = line;
    v.column = column;
    // Only the dictionary grows here; the value slots are sized later, when ST_OpenInputFile
    // succeeds.
    env->vars.push_back(v);
    return 0;
}

int ST_OpenInputFile(int h, int type, const char *name) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->error.clear();
    env->warning.clear();
    auto reader = make_reader(type);
    if (!reader) return fail(*env, "no reader for this file type");
    if (reader->open(*env, name) < 0) return logged_failure(*env, "ST_OpenInputFile", -1);
    layer_log(*env, 2, std::string("input opened: type ") + std::to_string(type) + ", '" + name + "'");
    // The reader is stored only after its open succeeded, so a failed open leaves the
    // environment's previous reader in place.
    env->reader = std::move(reader);
    // Sized after the open, because the reader may have filled the dictionary during it.
    env->values.assign(env->vars.size(), st_value{});
    env->rownum = 0;
    env->dict_read = true;
    return 0;
}

// With a filter set the count cannot be known without reading the records, so the answer is -1, as
// when the reader does not know its count.
int ST_GetNCases(int h) {
    st_env *env = st_env_of(h);
    if (!env || !env->reader || env->filter) return -1;
    const long n = env->reader->ncases();
    if (n < 0) return -1;
    // The records the row range keeps.
    const long last = env->max_row > 0 ? std::min(n, env->max_row) : n;
    // A minimum below 1 means from the first record. With 100 records and the range 11 to 50 the
    // result is 50 - 11 + 1 = 40; a range starting past the end gives 0.
    const long first = std::max(env->min_row, 1L);
    return static_cast<int>(std::max(0L, last - first + 1));
}

// Answers only after an input file was opened; a dictionary built with ST_InitUserDict alone still
// gives -1.
int ST_ReadDict(int h) {
    st_env *env = st_env_of(h);
    return env && env->dict_read ? static_cast<int>(env->vars.size()) : -1;
}

const char *ST_GetVarName(int h, int i) {
    st_env *env = st_env_of(h);
    return var_ok(env, i) ? env->vars[i].name.c_str() : nullptr;
}

int ST_GetVarTypeExt(int h, int i) {
    st_env *env = st_env_of(h);
    return var_ok(env, i) ? env->vars[i].type : -1;
}

int ST_GetVarPrintWidth(int h, int i) {
    st_env *env = st_env_of(h);
    return var_ok(env, i) ? env->vars[i].width : -1;
}

int ST_GetVarNDec(int h, int i) {
    st_env *env = st_env_of(h);
    return var_ok(env, i) ? env->vars[i].ndec : -1;
}

int ST_SelectAllVars(int h) { return ST_SelectAllVarsExt(h, 1); }

int ST_SetWksReadMode(int h, int mode) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->wks_read_mode = mode;
    return 0;
}

int ST_InitReadOnly(int h) { return st_env_of(h) ? 0 : -1; }

int ST_ComplexFileGet(int) { return 0; }

int ST_GetTType(int h, int i) {
    const st_env *env = st_env_of(h);
    if (!var_ok(env, i)) return -1;
    const int type = env->vars[static_cast<size_t>(i)].type;
    return type == ST_DATE ? 1 : type == ST_DATETIME ? 2 : 0;
}

const char *ST_GetVarLabel(int h, int i) {
    const st_env *env = st_env_of(h);
    return var_ok(env, i) ? env->vars[static_cast<size_t>(i)].label.c_str() : "";
}

int ST_FileHasVarLabels(int h) {
    const st_env *env = st_env_of(h);
    if (!env) return 0;
    for (const st_var &v : env->vars)
        if (!v.label.empty()) return 1;
    return 0;
}

// Value labels are not kept, so a valid variable has 0 of them and a bad index gives -1.
int ST_GetNValueLabels(int h, int i) { return var_ok(st_env_of(h), i) ? 0 : -1; }

int ST_GetValueLabel(int, int, int32_t *value, const char **label) {
    // The outputs are filled even though the call fails, so a caller that ignores the result reads
    // 0 and an empty label.
    if (value) *value = 0;
    if (label) *label = "";
    return -1;
}

int ST_SelectAllVarsExt(int h, int all) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    for (auto &v : env->vars) v.selected = all != 0;
    return 0;
}

int ST_SetVarSelect(int h, int i, int on) {
    st_env *env = st_env_of(h);
    if (!var_ok(env, i)) return -1;
    env->vars[i].selected = on != 0;
    return 0;
}

// Matches without regard to case and stops at the first match. The result is the variable's index,
// so 0 is a success and only -1 means not found.
int ST_SetVarSelectName(int h, const char *name, int on) {
    st_env *env = st_env_of(h);
    if (!env || !name) return -1;
    for (size_t i = 0; i < env->vars.size(); ++i)
        if (strcmpi(env->vars[i].name.c_str(), name) == 0) {
            env->vars[i].selected = on != 0;
            return static_cast<int>(i);
        }
    return -1;
}

int ST_ParseWhere(int h, const char *text, int) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    if (!text || !*text) {
        env->filter.reset();
        return 0;
    }
    std::string why;
    // Compiled into a local first: when the text is wrong, the filter set earlier stays in force.
    auto f = compile_filter(text, *env, &why);
    if (!f) return fail(*env, why);
    env->filter = std::move(f);
    // Reseeding with each new filter makes random selection repeatable for the same positive seed.
    // The seed is read here, so it has to be set before this call; 0 or less falls back to a fixed
    // one.
    env->rng.seed(env->seed > 0 ? static_cast<unsigned>(env->seed) : 5489u);
    return 0;
}

// Returns 0 with a record in the value slots, -1 at the end of the data or of the row range, and
// -2 on failure.
int ST_ReadRecord(int h) {
    st_env *env = st_env_of(h);
    if (!env || !env->reader) return -2;
    for (;;) {
        int rc = env->reader->next(*env);
        if (rc < 0) return logged_failure(*env, "ST_ReadRecord", -2);
        if (rc == 0) return -1;
        ++env->rownum;
        // Rows are counted before the filter. With the range 3 to 5, records 1 and 2 are skipped,
        // 3 to 5 go to the filter, and reading the sixth ends the loop.
        if (env->max_row > 0 && env->rownum > env->max_row) return -1;
        if (env->rownum < env->min_row) continue;
        if (!env->filter || filter_keeps(*env->filter, *env, env->rng)) return 0;
    }
}

int ST_GetVarData(int h, int i, const void **value, int *type) {
    st_env *env = st_env_of(h);
    // The second test matters because variables defined with ST_DefineAsciiVar have no value slots
    // until the file is open.
    if (!var_ok(env, i) || i >= static_cast<int>(env->values.size())) return -1;
    const st_value &v = env->values[i];
    *type = env->vars[i].type;
    // The pointer leads into the environment's slot, to text or to a double according to the type,
    // and the next record may overwrite it. It is set for a missing value too, so check for the
    // result 1 first.
    if (*type == ST_STRING) *value = v.text.c_str();
    else *value = &v.num;
    return v.missing ? 1 : 0;
}

size_t ST_GetVarTextLength(int h, int i) {
    st_env *env = st_env_of(h);
    if (!var_ok(env, i) || i >= static_cast<int>(env->values.size())) return 0;
    // Taken from the string itself, so zero bytes inside the text are counted where a search for
    // the terminator would stop early.
    return env->vars[i].type == ST_STRING ? env->values[i].text.size() : 0;
}

int ST_GetVarDataExt(int h, int i, const void **value, const char **label, int *type) {
    if (label) *label = "";
    return ST_GetVarData(h, i, value, type);
}

int ST_InitUserDict(int h, int n) {
    st_env *env = st_env_of(h);
    if (!env || n < 0) return -1;
    // Replaces any earlier dictionary with n blank variables and as many values; ST_AddUserVar
    // then fills them by index, in any order.
    env->vars.assign(n, st_var{});
    env->values.assign(n, st_value{});
    return 0;
}

int ST_AddUserVar(int h, int i, const char *name, int type, int width, int decimals) {
    st_env *env = st_env_of(h);
    if (!var_ok(env, i) || !name) return -1;
    if (type != ST_NUMERIC && type != ST_STRING && type != ST_DATE && type != ST_DATETIME)
        return fail(*env, "bad variable type");
    st_var &v = env->vars[i];
    v.name = name;
    v.type = type;
    v.width = width;
    v.ndec = decimals;
    return 0;
}

int ST_OpenOutFile(int h, int type, const char *name) {
    st_env *env = st_env_of(h);
    if (!env) return -1;
    env->error.clear();
    auto writer = make_writer(type);
    if (!writer) return fail(*env, "no writer for this file type");
    if (writer->open(*env, name) < 0) return logged_failure(*env, "ST_OpenOutFile", -1);
    layer_log(*env, 2, std::string("output opened: type ") + std::to_string(type) + ", '" + name + "'");
    // As with input, the writer is stored only once its open succeeded. The value slots are not
    // sized here, so the dictionary must already have been set up with ST_InitUserDict.
    env->writer = std::move(writer);
    return 0;
}

int ST_SetVarDouble(int h, int i, double value) {
    st_env *env = st_env_of(h);
    if (!var_ok(env, i)) return -1;
    env->values[i].missing = false;
    env->values[i].num = value;
    return 0;
}

int ST_SetVarString(int h, int i, const char *value) {
    st_env *env = st_env_of(h);
    if (!var_ok(env, i) || !value) return -1;
    env->values[i].missing = false;
    env->values[i].text = value;
    return 0;
}

// The declared type decides how the untyped pointer is read: as zero-terminated text for a string
// variable, as a double for numbers, dates and date-times.
int ST_SetVarData(int h, int i, const void *value) {
    const st_env *env = st_env_of(h);
    if (!var_ok(env, i) || !value) return -1;
    if (env->vars[static_cast<size_t>(i)].type == ST_STRING) return ST_SetVarString(h, i, static_cast<const char *>(value));
    return ST_SetVarDouble(h, i, *static_cast<const double *>(value));
}

int ST_SetVarMissing(int h, int i) {
    st_env *env = st_env_of(h);
    if (!var_ok(env, i)) return -1;
    // Only the flag changes; the old number or text stays in the slot until a setter replaces it
    // and clears the flag.
    env->values[i].missing = true;
    return 0;
}

int ST_WriteRecord(int h) {
    st_env *env = st_env_of(h);
    if (!env || !env->writer) return -1;
    // Counted before the filter runs, so a rejected record still takes a number.
    ++env->rownum;
    // Result 1 means the filter left the record out, which is not an error. The slots are not
    // cleared after a write, so a value that is not set again carries over into the next record.
    if (env->filter && !filter_keeps(*env->filter, *env, env->rng)) return 1;
    return env->writer->write(*env) < 0 ? -1 : 0;
}

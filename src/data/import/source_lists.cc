// The database-source lists of the front end's import and export dialogs:
// the ODBC data sources (and the direct database sources), the tables of a
// source, the connection string of a source, and adding ODBC sources.  Each
// asks the data-transfer layer in an environment of its own, traced; none
// raises, a failure gives a shorter list or the empty text, and no
// password comes back in the clear.
#include <S.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "data/import/direct_sources.h"
#include "data/import/trace.h"
#include "data/transfer/transfer.h"

namespace {

int window_arg(s_object *x, evaluator_record *ev) {
    if (!x || x->length < 1 || x->mode == S_MODE_NULL) return 0;
    return long_value(x, nullptr, ev);
}

// The first element as text, and whether there was one.
bool text_arg(s_object *x, std::string *out, evaluator_record *ev) {
    out->clear();
    if (!x || x->length < 1 || x->mode == S_MODE_NULL) return false;
    s_object *c = x->mode == S_MODE_CHAR ? x : coevec(x, S_MODE_CHAR, 0, 0, ev);
    if (c->value.String[0]) *out = c->value.String[0];
    return true;
}

// The words of what, lower-cased, as bits: each word found adds its bit.
int what_bits(s_object *what, std::initializer_list<std::pair<const char *, int>> words, evaluator_record *ev) {
    std::string w;
    if (!text_arg(what, &w, ev)) return 1;
    w = w.substr(0, 259);
    for (char &ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int bits = 0;
    for (const auto &[word, bit] : words)
        if (w.find(word) != std::string::npos) bits |= bit;
    return bits;
}

// A fresh layer environment, closed (files first) when it goes.
struct fresh_env {
    int h;
    fresh_env() {
        h = ST_OpenEnvironment();
        STQV_Trace(nullptr, "%d = ST_OpenEnvironment()\n", h);
    }
    ~fresh_env() {
        ST_CloseFiles(h);
        STQV_Trace(nullptr, "ST_CloseFiles(%d)\n", h);
        ST_CloseEnvironment(h);
        STQV_Trace(nullptr, "ST_CloseEnvironment(%d)\n", h);
    }
};

void set_window(int h, int window) {
    ST_SetWindowHandle(h, window);
    STQV_Trace(nullptr, "ST_SetWindowHandle(%d, %d)\n", h, window);
}

void set_parm(int h, int direction, int parameter, const std::string &text) {
    ST_DBSetParm(h, direction, parameter, text.c_str());
    STQV_Trace(nullptr, "ST_DBSetParm(%d, %s=%d, %s=%d, '%s')\n", h, direction == 1 ? "DB_READ" : "DB_WRITE",
               direction, trace_db_parameter_name(parameter), parameter, trace_db_value(parameter, text).c_str());
}

s_object *char_vector(const std::vector<std::string> &v, evaluator_record *ev) {
    s_object *out = alcvec(S_MODE_CHAR, static_cast<long>(v.size()), ev);
    for (size_t i = 0; i < v.size(); ++i) out->value.String[i] = c_s_cpy(v[i].c_str(), ev);
    return out;
}

}  // namespace

extern "C" S_EXPORT s_object *s_guiODBCGetSources(s_object *window_a, s_object *what) {
    evaluator_record *ev = S_evaluator;
    const int window = window_arg(window_a, ev);
    const int bits = what_bits(what, {{"source", 1}, {"driver", 2}, {"directdb", 4}}, ev);
    std::vector<std::string> out;
    {
        fresh_env env;
        set_window(env.h, window);
        set_parm(env.h, 1, ST_DB_CONNECTION, "");
        set_parm(env.h, 2, ST_DB_CONNECTION, "");
        const int n = std::max(0, ST_DBReadSources(env.h, 24));
        STQV_Trace(nullptr, "%d = ST_DBReadSources(%d, ST_ODBC=%d)\n", n, env.h, 24);
        for (int i = 0; i < n; ++i) {
            const char *name = "", *driver = "";
            ST_DBGetSource(env.h, i, &name, &driver);
            STQV_Trace(nullptr, "ST_DBGetSource(%d, %d, '%s', '%s')\n", env.h, i, name, driver);
            std::string e;
            if ((bits & 1) && *name) e = name;
            if ((bits & 2) && *driver) e += (e.empty() ? "" : ", ") + std::string(driver);
            out.push_back(e.substr(0, 2566));
        }
    }
    if (bits & 4) {
        std::vector<std::string> names;
        STQV_DirectDBGetSources(&names);
        out.insert(out.end(), names.begin(), names.end());
    }
    return char_vector(out, ev);
}

extern "C" S_EXPORT s_object *s_guiODBCGetSourceTables(s_object *window_a, s_object *source_a, s_object *conn_a,
                                                       s_object *what) {
    evaluator_record *ev = S_evaluator;
    std::string source, connection;
    if (!text_arg(source_a, &source, ev)) return char_vector({}, ev);
    const bool with_connection = text_arg(conn_a, &connection, ev) && !connection.empty();
    const int bits = what_bits(what, {{"normal", 1}, {"qualified", 2}}, ev);
    fresh_env env;
    set_window(env.h, window_arg(window_a, ev));
    int code = 24;
    if (!STQV_DirectDBIsSource(source, nullptr)) {
        if (with_connection) set_parm(env.h, 1, ST_DB_CONNECTION, connection);
        else set_parm(env.h, 1, ST_DB_SOURCE, source);
    } else {
        direct_source s;
        int valid = 0;
        if (!STQV_DirectDBDecodeConnectionString(connection, &valid, &code, &s) || !valid) return char_vector({}, ev);
        if (!ST_DirectDriverInstalled(code)) return char_vector({}, ev);
        set_parm(env.h, 1, ST_DB_SOURCE, s.database);
        set_parm(env.h, 1, ST_DB_SERVER, s.server);
        set_parm(env.h, 1, ST_DB_USER, s.user);
        set_parm(env.h, 1, ST_DB_PASSWORD, s.password);
        ST_DBUseDirectDriver(env.h, code);
    }
    const int n = ST_GetNTables(env.h);
    STQV_Trace(nullptr, "%d = ST_GetNTables(%d)\n", n, env.h);
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        const char *name = ST_GetTableName(env.h, i);
        STQV_Trace(nullptr, "ST_GetTableName(%d, %d, '%s')\n", env.h, i, name);
        std::string e = (bits & 1) && name ? name : "";
        if (bits & 2) {
            const char *q = ST_GetQualifiedTname(env.h, name);
            STQV_Trace(nullptr, "'%s' = ST_GetQualifiedTname(%d, '%s')\n", q, env.h, name);
            if (q && *q) e += (e.empty() ? "" : ", ") + std::string(q);
        }
        out.push_back(e.substr(0, 511));
    }
    return char_vector(out, ev);
}

extern "C" S_EXPORT s_object *s_guiODBCGetSourceConnection(s_object *window_a, s_object *source_a) {
    evaluator_record *ev = S_evaluator;
    std::string source, text;
    text_arg(source_a, &source, ev);
    int valid = 0, code = -1;
    const int found = STQV_DirectDBGetConnectionString(source, &valid, &code, &text);
    if (!STQV_IsDirectDatabaseType(code)) {
        fresh_env env;
        set_window(env.h, window_arg(window_a, ev));
        set_parm(env.h, 1, ST_DB_CONNECTION, "");
        set_parm(env.h, 2, ST_DB_CONNECTION, "");
        set_parm(env.h, 1, ST_DB_SOURCE, source.substr(0, 2308));
        // The completed string may carry the password the data source keeps:
        // it is masked before it reaches S.
        text = trace_connection(ST_DBGetParm(env.h, 1, ST_DB_CONNECTION));
        STQV_Trace(nullptr, "'%s' = ST_DBGetParm(%d, DB_READ=%d, DB_CONNSTR=%d)\n", text.c_str(), env.h, 1, 4);
    } else if (!found || !valid) {
        text.clear();
    }
    return char_vector({text}, ev);
}

extern "C" S_EXPORT s_object *s_guiODBCAddSources(s_object *window_a, s_object *what) {
    // Sources are added with the platform's ODBC administrator (odbcinst,
    // odbc.ini): no driver dialog exists on a headless machine, so the
    // list is made again.
    return s_guiODBCGetSources(window_a, what);
}

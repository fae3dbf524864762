// The open-dataset table of 256 slots and the S handle lists over it.  A
// handle passes only while its slot holds the very dataset its identity word
// names, so a handle kept after its dataset was closed stays invalid even
// when the slot is taken again.
#include "data/import/data_handles.h"

#include <cctype>
#include <cstring>
#include <string>

#include "core/core.h"
#include "data/import/dataset.h"
#include "data/import/import_state.h"
#include "data/import/string_hash.h"
#include "data/import/trace.h"
#include "data/transfer/transfer.h"

namespace {

// Passed as an argument to "%s" and not as the format itself, for both the error and the warning.
constexpr const char *kInvalidHandle =
    "Invalid file handle. Either the file has been closed, or this is not a valid handle object.";

// Stores value as element i and names it. There is no range check: i must lie within the length
// the list was allocated with.
void name_element(s_object *list, int i, const char *name, s_object *value, evaluator_record *ev) {
    list->value.tree[i] = value;
    value->name = make_name(name, ev)->value.Char;
}

// Builds the five-element list that S code holds. The order is fixed: STDH_GetInfoFromSHandle
// looks for "info" at index 2 and "openType" at index 4, so moving an element would make every
// handle invalid.
s_object *handle_list(st_dataset *ds, int slot) {
    evaluator_record *ev = ds->ev;
    s_object *h = alcvec(S_MODE_LIST, 5, ev);
    s_object *file = alcvec(S_MODE_CHAR, 1, ev);
    file->value.String[0] = c_s_cpy(ds->filename.c_str(), ev);
    s_object *rn = alcvec(S_MODE_INT, 1, ev);
    rn->value.Long[0] = ds->lRowNamesCol;
    s_object *info = alcvec(S_MODE_RAW, 8, ev);
    // The slot says where to look and the identity says which dataset must be there. They travel
    // as 8 raw bytes, copied with memcpy both ways, so the layout here and in
    // STDH_GetInfoFromSHandle must stay the same.
    const int32_t words[2] = {slot, static_cast<int32_t>(ds->identity)};
    std::memcpy(info->value.Raw, words, 8);
    s_object *saf = alcvec(S_MODE_LGL, 1, ev);
    saf->value.Long[0] = ds->lStringsAsFactors != 0;
    s_object *type = alcvec(S_MODE_CHAR, 1, ev);
    // Compared without regard to case when the handle comes back, and checked against ds->read.
    type->value.String[0] = c_s_cpy(ds->read ? "Read" : "Write", ev);
    name_element(h, 0, "fileName", file, ev);
    name_element(h, 1, "rowNamesCol", rn, ev);
    name_element(h, 2, "info", info, ev);
    name_element(h, 3, "stringsAsFactors", saf, ev);
    name_element(h, 4, "openType", type, ev);
    return h;
}

bool named(s_object *x, const char *name) { return x && x->name && std::strcmp(x->name, name) == 0; }

}  // namespace

// Takes the lowest free slot, so the slot of a closed dataset is soon used again; the identity
// word is what tells old handles from new ones.
int STDH_GetNextHandle(st_dataset *ds) {
    auto &slots = import_st().slots;
    for (int i = 0; i < kDataHandleSlots; ++i)
        if (!slots[i]) {
            slots[i] = ds;
            return i;
        }
    // With all slots taken the call ends in an S error and ds is not entered in the table. No
    // return follows, because s_error does not come back.
    s_error(ds->ev, "Exceeded the maximum number of files (%d) that can be opened simultaineously.\n",
            kDataHandleSlots);
}

// Compares pointers only. ds must not be null, since null would equal the first empty slot.
int STDH_GetHandleFromDataSet(const st_dataset *ds) {
    auto &slots = import_st().slots;
    for (int i = 0; i < kDataHandleSlots; ++i)
        if (slots[i] == ds) return i;
    return -1;
}

int STDH_CloseDataHandle(int slot) {
    if (slot < 0 || slot >= kDataHandleSlots) return 0;
    auto &slots = import_st().slots;
    st_dataset *ds = slots[slot];
    if (!ds) return 0;
    // The slot is emptied before the close, so when the close fails and raises an S error, the
    // table no longer points at that dataset.
    slots[slot] = nullptr;
    std::string message;
    if (STQV_CloseDataset(ds, &message) < 0) s_error(S_evaluator, "%s", message.c_str());
    return 1;
}

// A dataset that is not in the table is left untouched: nothing is closed and no error is raised.
void STDH_CloseDataSet(st_dataset *ds) {
    const int slot = STDH_GetHandleFromDataSet(ds);
    if (slot >= 0) STDH_CloseDataHandle(slot);
}

void STQV_CloseAllDatasets() {
    auto &slots = import_st().slots;
    std::string first_failure;
    // Each slot is emptied before its dataset is closed, and a failure is only noted, so one bad
    // dataset does not keep the rest open. Empty slots go through the same call, so
    // STQV_CloseDataset has to accept null.
    for (st_dataset *&ds : slots) {
        std::string message;
        st_dataset *d = ds;
        ds = nullptr;
        if (STQV_CloseDataset(d, &message) < 0 && first_failure.empty()) first_failure = message;
    }
    // Raised only after the whole loop, because the error leaves the function. Later failures are
    // not reported.
    if (!first_failure.empty()) s_error(S_evaluator, "%s", first_failure.c_str());
}

namespace {
// A handle left open when the session ends: see drop_datasets.
void drop_open_datasets(evaluator_record *) { drop_datasets(import_st().slots); }
}  // namespace

s_object *MakeSDataHandle(st_dataset *ds) {
    // Registered before the slot is taken, so no dataset enters the table here without the exit
    // action in place.
    add_exit(drop_open_datasets, -2, ds->ev);
    const int slot = STDH_GetNextHandle(ds);
    return handle_list(ds, slot);
}

// The slot must be in use, as handle_list reads the dataset at once. The new list carries the same
// identity, so it is as valid as the handle first given out.
s_object *make_handle_for_slot(int slot) { return handle_list(import_st().slots[slot], slot); }

// For plain slot numbers: checks range and occupancy but not identity. Handles from S code go
// through STDH_GetDataSetFromSHandle, which checks that first.
st_dataset *STDH_GetDataSetFromHandle(int slot) {
    if (slot < 0 || slot >= kDataHandleSlots || !import_st().slots[slot]) s_error(S_evaluator, "Invalid file handle");
    return import_st().slots[slot];
}

// direction 1 requires a dataset opened for read, 0 one opened for write, and other values skip
// that test. error_mode 1 raises an error for an invalid handle, 2 warns, and others just return
// false. info is written only on success.
bool STDH_GetInfoFromSHandle(s_object *handle, int direction, int error_mode, int32_t info[2]) {
    evaluator_record *ev = S_evaluator;
    auto invalid = [&]() {
        if (error_mode == 1) s_error(ev, "%s", kInvalidHandle);
        if (error_mode == 2) s_warning(ev, "%s", kInvalidHandle);
        return false;
    };
    // Five elements are required because indexes 2 and 4 are read below.
    if (!handle || handle->mode != S_MODE_LIST || handle->length < 5) return invalid();
    s_object *raw = handle->value.tree[2];
    if (!named(raw, "info") || raw->mode != S_MODE_RAW || raw->length < 8) return invalid();
    int32_t words[2];
    std::memcpy(words, raw->value.Raw, 8);
    // Tested before the range check so that this marker gives false without an error or warning in
    // any mode.
    if (words[0] == kSlotAtEnd) return false;
    if (words[0] < 0 || words[0] >= kDataHandleSlots || words[1] == 0) return invalid();
    st_dataset *ds = import_st().slots[words[0]];
    // If a handle holds slot 3 and identity 7, and slot 3 was closed and refilled by a dataset
    // with identity 8, the words differ and the old handle is refused.
    if (!ds || ds->identity != static_cast<uint32_t>(words[1]) || STDH_GetHandleFromDataSet(ds) != words[0])
        return invalid();
    if (direction == 0 || direction == 1) {
        s_object *type = handle->value.tree[4];
        if (!named(type, "openType") || type->mode != S_MODE_CHAR || type->length < 1 || !type->value.String[0] ||
            !*type->value.String[0])
            return invalid();
        std::string t = type->value.String[0];
        for (char &ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // A handle for the wrong direction is an S error whatever error_mode says; that mode
        // governs invalid handles only.
        if (direction == 1 && t != "READ") s_error(ev, "The file %s was not opened for read.", ds->filename.c_str());
        if (direction == 0 && t != "WRITE") s_error(ev, "The file %s was not opened for write.", ds->filename.c_str());
        // The list is an ordinary S object whose text can be edited, so the dataset has the last
        // word. The comparison needs ds->read to be exactly 0 or 1.
        if (ds->read != direction)
            s_error(ev, "INTERNAL ERROR: The handle for the file %s has an inconsistent openType.", ds->filename.c_str());
    }
    info[0] = words[0];
    info[1] = words[1];
    return true;
}

int STDH_GetDataHandleFromSHandle(s_object *handle, int direction, int error_mode) {
    int32_t info[2];
    return STDH_GetInfoFromSHandle(handle, direction, error_mode, info) ? info[0] : -1;
}

// On failure returns null and sets *slot_out to -1; the marker kSlotAtEnd ends the same way.
st_dataset *STDH_GetDataSetFromSHandle(s_object *handle, int direction, int error_mode, int *slot_out) {
    const int slot = STDH_GetDataHandleFromSHandle(handle, direction, error_mode);
    if (slot_out) *slot_out = slot;
    return slot < 0 ? nullptr : STDH_GetDataSetFromHandle(slot);
}

// ---- shared helpers ---------------------------------------------------------

char *STQV_StrDup(const char *text) { return c_s_cpy(text ? text : "", S_evaluator); }

// Null and empty text both give null, unlike STQV_StrDup, which gives an empty string for null.
char *STQV_SafeStrDup(const char *text) { return text && *text ? st_strdup(text) : nullptr; }

// which is 0 for import, 1 for export and anything else for export without a time. The dataset's
// own format comes first, and its export format serves both export cases; after that the session
// option is asked.
std::string STQV_GetTimeDateFormat(int which, const st_dataset *ds) {
    if (ds) {
        const std::string &own = which == 0 ? ds->pszTimeImportFormat : ds->pszTimeExportFormat;
        if (!own.empty()) return own;
    }
    s_object *x = import_option(which == 0 ? "time.in.format" : which == 1 ? "time.out.format"
                                                                           : "time.out.format.notime");
    if (!x || x == blt_in_MISSING || x->mode != S_MODE_CHAR || x->length < 1) return "";
    const char *text = x->value.String[0];
    if (!text || text == na_string) return "";
    // An option that still holds this text counts as not set and gives "", so callers see only a
    // format that was really chosen. The comparison is exact: any change in spacing makes it a
    // format of its own.
    static const char *const default_input = "[%m[/][.]%d[/][,]%y] [%H[:%M[:%S[.%N]]][%p][[(]%3Z[)]]]";
    return std::strcmp(text, default_input) == 0 ? "" : text;
}

char *STQV_SColTypeNameFromSColType(int type) {
    const char *name;
    switch (type) {
    case 1: name = "logical"; break;
    case 2: name = "integer"; break;
    case 3: name = "single"; break;
    case 4: name = "double"; break;
    case 5: name = "character"; break;
    case 6: name = "list"; break;
    case 7: name = "complex"; break;
    case 9: name = "raw"; break;
    case 21: name = "structure"; break;
    case 102: name = "timeDate"; break;
    case 103: case 105: name = "factor"; break;
    case 104: name = "double (value label)"; break;
    default: name = "unknown or user-defined column type";
    }
    return STQV_StrDup(name);
}

// ---- the session's environment ----------------------------------------------

int STQV_OpenEnvironment() {
    // A reference, so the result is kept for the session and later calls reuse it. A failed open
    // leaves a negative value, and the next call tries again.
    int &h = import_st().session_env;
    if (h < 0) {
        h = ST_OpenEnvironment();
        STQV_Trace(nullptr, "%d = ST_OpenEnvironment()\n", h);
    }
    return h;
}

// The first argument is ignored, and nothing happens unless really is nonzero.
void STQV_CloseEnvironment(int, int really) {
    int &h = import_st().session_env;
    if (!really || h < 0) return;
    ST_CloseEnvironment(h);
    STQV_Trace(nullptr, "ST_CloseEnvironment(%d)\n", h);
    // Marks the environment as closed, so the next STQV_OpenEnvironment opens a new one and a
    // second close does nothing.
    h = -1;
}

void STQV_OpenConnection() { import_st().close_files = false; }

void STQV_CloseConnection() {
    import_st().close_files = true;
    // Opens the environment if there is none yet, so this call can itself start one.
    const int h = STQV_OpenEnvironment();
    if (h >= 0) {
        ST_CloseFiles(h);
        STQV_Trace(nullptr, "ST_CloseFiles(%d)\r\n", h);
    }
}

extern "C" S_EXPORT s_object *s_OpenDBConnection() {
    STQV_OpenConnection();
    return blt_in_NULL;
}

extern "C" S_EXPORT s_object *s_CloseDBConnection() {
    STQV_CloseConnection();
    return blt_in_NULL;
}

extern "C" S_EXPORT s_object *s_closeStatTransfer() {
    STQV_CloseEnvironment(-1, 1);
    return blt_in_NULL;
}

extern "C" S_EXPORT s_object *S_getDBConnections() {
    evaluator_record *ev = S_evaluator;
    auto &slots = import_st().slots;
    // Counted first because the list is allocated at its final length; the second loop then fills
    // it in slot order without gaps. With nothing open the list has length 0.
    int n = 0;
    for (st_dataset *ds : slots) n += ds != nullptr;
    s_object *out = alcvec(S_MODE_LIST, n, ev);
    int k = 0;
    for (int i = 0; i < kDataHandleSlots; ++i)
        if (slots[i]) out->value.tree[k++] = make_handle_for_slot(i);
    return out;
}

// Customisable menus of the graphical front end: reading and replacing the
// menu bar, and finding, adding, changing, moving, deleting and invoking
// single items.  The bar lives in the front end; everything given from S is
// checked here in full before any request that changes it is sent.
#include "frontend/commands/menus.h"

#include "frontend/commands/requests.h"
#include "core/core.h"
#include "platform/platform.h"
#include "storage/storage.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr long max_menu_items = 32767;
constexpr size_t max_name_chars = 256;
constexpr long max_item_id = 2147483647;

enum menu_kind : int32_t { KIND_NONE = 0, KIND_ITEM = 1024, KIND_POPUP = 1040, KIND_SEPARATOR = 3072 };

const char *kind_word(int32_t kind) {
    switch (kind) {
    case KIND_ITEM: return "item";
    case KIND_POPUP: return "popup";
    case KIND_SEPARATOR: return "separator";
    default: return nullptr;
    }
}

int32_t kind_of_id(int32_t id) { return id < 0 ? KIND_POPUP : id == 0 ? KIND_SEPARATOR : KIND_ITEM; }

bool is_blank(const char *text) {
    if (!text) return true;
    for (; *text; text++)
        if (*text != ' ' && *text != '\t') return false;
    return true;
}

// A word of a type argument: its kind, KIND_NONE for blank or "any", -1 unknown.
int32_t word_kind(const char *word) {
    if (is_blank(word) || QvStrcasecmp(word, "any") == 0) return KIND_NONE;
    for (int32_t k : {KIND_ITEM, KIND_POPUP, KIND_SEPARATOR})
        if (QvStrcasecmp(word, kind_word(k)) == 0) return k;
    return -1;
}

[[noreturn]] void not_supported(const char *function, evaluator_record *ev) {
    s_error(ev, "Customizable S Menus function '%s' not supported in this application", function);
}

void require_gui(const char *function, evaluator_record *ev) {
    SMenuInit(1);
    if (!gui_application()) not_supported(function, ev);
}

bool is_null(const s_object *x) { return !x || x->mode == S_MODE_NULL; }

// ---- checking a menu object -------------------------------------------------

struct menu_check {
    menu_check(bool nested_, bool ask) : nested(nested_), ask_front_end(ask) {}
    bool nested;           // the action of a popup item, not the bar
    bool ask_front_end;    // command ids are checked against the front end's bar
    bool seen_window = false, seen_help = false;
    std::vector<int32_t> ids;  // command ids met so far in this object
    int32_t bad_kind = 0;      // the kind of the item that failed (15 to 17)
};

bool has_item_shape(const s_object *item) {
    if (!item || item->mode != S_MODE_LIST || item->length != 3) return false;
    static const char *const wanted[] = {"name", "id", "action"};
    for (int i = 0; i < 3; i++) {
        const char *name = item->value.tree[i]->name;
        if (!name || QvStrcasecmp(name, wanted[i]) != 0) return false;
    }
    return true;
}

bool front_end_has_id(int32_t id) {
    int32_t ids[1] = {id}, kinds[1] = {KIND_ITEM};
    intptr_t reply = gui_request(GUI_LOCATE_ITEM, 9, intptr_t{0}, intptr_t{0}, intptr_t{1},
                                 reinterpret_cast<intptr_t>(ids), intptr_t{0}, intptr_t{0},
                                 intptr_t{1}, reinterpret_cast<intptr_t>(kinds), intptr_t{2});
    if (!reply) return false;
    SGUIFreeZarnObject(reinterpret_cast<s_object *>(reply));
    return true;
}

bool id_in_use(int32_t id, menu_check &check) {
    for (int32_t seen : check.ids)
        if (seen == id) return true;
    return check.ask_front_end && front_end_has_id(id);
}

bool is_text_action(const s_object *action) {
    return action && action->mode == S_MODE_CHAR && action->length <= 1;
}

// 0, or the sub-code of the first fault.
int32_t check_menu(const s_object *menu, menu_check &check) {
    if (!menu || menu->mode != S_MODE_LIST) return 1;
    if (menu->length > max_menu_items) return 2;
    for (int32_t i = 0; i < menu->length; i++) {
        const s_object *item = menu->value.tree[i];
        if (!has_item_shape(item)) return 3;
        const s_object *name = item->value.tree[0], *id = item->value.tree[1],
                       *action = item->value.tree[2];
        if (name->mode != S_MODE_CHAR || name->length != 1) return 4;
        if (id->mode != S_MODE_INT || id->length != 1) return 5;
        const char *text = name->value.String[0];
        int32_t value = id->value.Long[0];
        if (value == 0) {
            check.bad_kind = KIND_SEPARATOR;
            if (!is_blank(text)) return 6;
            if (!is_null(action)) return 15;
            continue;
        }
        if (is_blank(text)) return 7;
        if (std::strlen(text) > max_name_chars) return 8;
        if (value > 0) {
            check.bad_kind = KIND_ITEM;
            if (id_in_use(value, check)) return 32768 + value;
            check.ids.push_back(value);
            if (!is_text_action(action)) return 16;
            continue;
        }
        if (value != -1) return 13;
        if (std::strcmp(text, "&Window") == 0) {
            if (check.nested || check.seen_window) return 11;
            check.seen_window = true;
        } else if (std::strcmp(text, "&Help") == 0) {
            if (check.nested || check.seen_help) return 12;
            check.seen_help = true;
        } else {
            bool was_nested = check.nested;
            check.nested = true;
            int32_t sub = check_menu(action, check);
            check.nested = was_nested;
            if (sub) return sub;
        }
    }
    return 0;
}

// The sub-message of a sub-code; wrapped tells the set.menu form of 11, 12
// and 15 to 17 from the bare one of the action argument.
std::string sub_message(int32_t code, int32_t kind, bool wrapped) {
    char buffer[512];
    switch (code) {
    case 1: return "(sub)menu must be a list vector";
    case 2: std::snprintf(buffer, sizeof buffer, "(sub)menu cannot have more than %ld items", max_menu_items); return buffer;
    case 3: return "(sub)menu item must be a list vector with 'name', 'id' and 'action' components";
    case 4: return "(sub)menu item's 'name' component must be a character vector of length 1";
    case 5: return "(sub)menu item's 'id' component must be an integer vector of length 1";
    case 6: return "(sub)menu's 'separator' type cannot be given a name";
    case 7: return "(sub)menu's 'popup or 'item' type must be given a name";
    case 8: std::snprintf(buffer, sizeof buffer, "Value for 'name' component cannot be longer than %zu characters", max_name_chars); return buffer;
    case 9: return "must have a &Window submenu";
    case 10: return "must have a &Help submenu";
    case 11: case 12:
        std::snprintf(buffer, sizeof buffer, "cannot have %s %s submenu", wrapped ? "more than one" : "a",
                      code == 11 ? "&Window" : "&Help");
        return buffer;
    case 13: std::snprintf(buffer, sizeof buffer, "Value for 'id' component must be in range 1 to %ld (inclusive)", max_item_id); return buffer;
    case 15: case 16: case 17: {
        std::string bare = code == 15 ? "must be NULL" : "must be a character vector not greater than length 1";
        if (!wrapped) return bare;
        std::snprintf(buffer, sizeof buffer, "Value for '%s' type's 'action' component %s",
                      kind_word(kind ? kind : KIND_ITEM), bare.c_str());
        return buffer;
    }
    default:
        if (code > 32768) {
            std::snprintf(buffer, sizeof buffer, "menu would have more than one item with id=%d", code - 32768);
            return buffer;
        }
        return "is not a menu";
    }
}

// ---- type filters -----------------------------------------------------------

struct kind_filter {
    int32_t kinds[2] = {0, 0};
    int32_t count = 0;
};

[[noreturn]] void unknown_type(const char *prefix, evaluator_record *ev) {
    s_error(ev, "Unknown value for '%stype' argument", prefix);
}

kind_filter type_filter(const s_object *type, evaluator_record *ev) {
    kind_filter filter;
    if (is_null(type) || type->length == 0) return filter;
    if (type->mode != S_MODE_CHAR) s_error(ev, "%s argument must be of mode %s", "'type'", "character");
    for (int32_t i = 0; i < type->length; i++) {
        int32_t kind = word_kind(type->value.String[i]);
        if (kind < 0) unknown_type("", ev);
        if (kind == KIND_NONE) return kind_filter{};
        if (filter.count > 0 && filter.kinds[0] == kind) continue;
        if (filter.count > 1 && filter.kinds[1] == kind) continue;
        if (filter.count == 2) return kind_filter{};
        filter.kinds[filter.count++] = kind;
    }
    return filter;
}

// ---- finding a location -----------------------------------------------------

bool empty_location(const s_object *location) { return is_null(location) || location->length == 0; }

s_object *find_with(const s_object *location, const kind_filter &filter, evaluator_record *ev) {
    intptr_t reply = gui_request(GUI_FIND_LOCATION, 4, reinterpret_cast<intptr_t>(location),
                                 static_cast<intptr_t>(filter.count), static_cast<intptr_t>(filter.kinds[0]),
                                 static_cast<intptr_t>(filter.kinds[1]));
    s_object *found = gui_take_object(reply, ev);
    if (found && found->mode != S_MODE_LIST) s_error(ev, "The front end's answer is not a list of menu items");
    return found;
}

[[noreturn]] void not_found(const kind_filter &filter, evaluator_record *ev) {
    if (filter.count == 0) s_error(ev, "Unable to find %s with specified location", "item");
    if (filter.count == 1)
        s_error(ev, "Unable to find '%s' type with specified location", kind_word(filter.kinds[0]));
    s_error(ev, "Unable to find '%s' or '%s' type with specified location", kind_word(filter.kinds[0]),
            kind_word(filter.kinds[1]));
}

// The items at the location (a list, maybe empty), or null when nothing answers.
s_object *find_location(const s_object *location, const kind_filter &filter, evaluator_record *ev) {
    s_object *found = find_with(location, kind_filter{}, ev);
    if (found && found->length > 0 && filter.count > 0) found = find_with(location, filter, ev);
    return found;
}

// The first item found, checked as a menu item.
const s_object *found_item(const s_object *found, evaluator_record *ev) {
    const s_object *item = found->value.tree[0];
    if (!has_item_shape(item) || item->value.tree[0]->mode != S_MODE_CHAR ||
        item->value.tree[0]->length != 1 || item->value.tree[1]->mode != S_MODE_INT ||
        item->value.tree[1]->length != 1)
        s_error(ev, "The front end's answer is not a menu item");
    return item;
}

// ---- item specifications ----------------------------------------------------

// One item of a menu object, as checked: its kind, name, id and action.
struct smenu_item {
    int32_t kind = KIND_NONE;
    std::string name;
    int32_t id = 0;
    const s_object *action = nullptr;
};

int32_t id_value(const s_object *id, long i, evaluator_record *ev) {
    if (id->mode == S_MODE_INT || id->mode == S_MODE_LGL) return id->value.Long[i];
    if (id->mode == S_MODE_DOUBLE) {
        double v = id->value.Double[i];
        if (v >= -2147483648.0 && v <= 2147483647.0 && v == static_cast<double>(static_cast<int32_t>(v)))
            return static_cast<int32_t>(v);
        return 0;
    }
    s_error(ev, "Value for 'id' argument must be numeric");
}

// Checks a new item (old null) or the new values of a found one.
smenu_item check_spec(const smenu_item *old, const s_object *type, const s_object *name,
                     const s_object *id, const s_object *action, const char *prefix,
                     evaluator_record *ev) {
    smenu_item spec;
    // Type.
    const char *word = nullptr;
    if (!is_null(type) && type->length > 0) {
        if (type->mode != S_MODE_CHAR) s_error(ev, "%s argument must be of mode %s", "'type'", "character");
        if (type->length > 1) s_warning(ev, "Ignoring all but first element of '%s%s' argument", prefix, "type");
        word = type->value.String[0];
    }
    int32_t kind = word ? word_kind(word) : KIND_NONE;
    if (kind < 0) unknown_type(prefix, ev);
    if (kind == KIND_NONE) {
        if (!old) s_error(ev, "'%s%s' argument must be specified", prefix, "type");
        kind = old->kind;
    }
    spec.kind = kind;
    // Name.
    if (!is_null(name) && name->length > 0 && name->mode != S_MODE_CHAR)
        s_error(ev, "Value for '%sname' argument must be of mode character", prefix);
    const char *text = !is_null(name) && name->length > 0 ? name->value.String[0] : "";
    long words = is_null(name) ? 0 : name->length;
    if (kind == KIND_SEPARATOR) {
        if (!is_blank(text) || words > 1) s_warning(ev, "Ignoring attempt to give '%s' type a%s", "separator", " name");
    } else {
        if (words > 1) s_warning(ev, "Ignoring all but first element of '%s%s' argument", prefix, "name");
        if (is_blank(text)) {
            if (!old || old->kind == KIND_SEPARATOR) s_error(ev, "'%s%s' argument must be specified", prefix, "name");
            spec.name = old->name;
        } else {
            if (std::strlen(text) > max_name_chars)
                s_error(ev, "Value for '%sname' argument must not be longer than %zu characters", prefix,
                        max_name_chars);
            bool reserved = std::strcmp(text, "&Window") == 0 || std::strcmp(text, "&Help") == 0;
            bool own = old && old->kind == KIND_POPUP && QvStrcasecmp(old->name.c_str(), text) == 0;
            if (kind == KIND_POPUP && reserved && !own)
                s_error(ev, "Cannot have more than one %s submenu", text);
            spec.name = text;
        }
    }
    // Id.
    bool id_given = !is_null(id) && id->length > 0;
    if (kind == KIND_POPUP || kind == KIND_SEPARATOR) {
        spec.id = kind == KIND_POPUP ? -1 : 0;
        if (id_given && id_value(id, 0, ev) != spec.id)
            s_warning(ev, "Ignoring attempt to give '%s' type a%s", kind_word(kind), "n id");
    } else if (id_given) {
        if (id->length > 1) s_warning(ev, "Ignoring all but first element of '%s%s' argument", prefix, "id");
        int32_t value = id_value(id, 0, ev);
        if (value < 1)
            s_error(ev, "Value for '%sid' argument must be in range 1 to %ld (inclusive)", prefix, max_item_id);
        bool same = old && old->kind == KIND_ITEM && old->id == value;
        if (!same && front_end_has_id(value)) s_error(ev, "A menu item with id=%d already exists", value);
        spec.id = value;
    } else {
        spec.id = old && old->kind == KIND_ITEM ? old->id : -2;
    }
    // Action.
    bool kind_kept = old && old->kind == kind;
    if (kind == KIND_SEPARATOR) {
        if (!is_null(action) && !(action->mode == S_MODE_CHAR && action->length == 1 && is_blank(action->value.String[0])))
            s_warning(ev, "Ignoring attempt to give '%s' type a%s", "separator", "n action");
        spec.action = nullptr;
    } else if (is_null(action)) {
        if (kind_kept) spec.action = old->action;
        else if (kind == KIND_ITEM)
            s_error(ev, "Value for '%saction' argument is illegal (%s)", prefix, sub_message(17, kind, false).c_str());
    } else if (kind == KIND_ITEM) {
        if (!is_text_action(action))
            s_error(ev, "Value for '%saction' argument is illegal (%s)", prefix, sub_message(16, kind, false).c_str());
        spec.action = action;
    } else {
        menu_check check(true, true);
        int32_t sub = check_menu(action, check);
        if (sub) s_error(ev, "Value for '%saction' argument is illegal (%s)", prefix, sub_message(sub, check.bad_kind, false).c_str());
        spec.action = action;
    }
    return spec;
}

smenu_item spec_of(const s_object *item) {
    smenu_item spec;
    spec.name = item->value.tree[0]->value.String[0];
    spec.id = item->value.tree[1]->value.Long[0];
    spec.kind = kind_of_id(spec.id);
    spec.action = item->value.tree[2];
    if (is_null(spec.action)) spec.action = nullptr;
    return spec;
}

bool same_action(const s_object *a, const s_object *b) {
    if (!a || !b) return !a && !b;
    if (a == b) return true;
    return s_identical_objects(const_cast<s_object *>(a), const_cast<s_object *>(b)) == blt_in_TRUE;
}

s_object *logical_result(bool value, evaluator_record *ev) {
    s_object *r = alcvec(S_MODE_LGL, 1, ev);
    r->value.Long[0] = value ? 1 : 0;
    return r;
}

intptr_t send_change(int32_t operation, const s_object *location, const char *name, int32_t id,
                     const s_object *action, int32_t kind, const kind_filter &filter) {
    return gui_request(GUI_CHANGE_MENU, 9, static_cast<intptr_t>(operation), reinterpret_cast<intptr_t>(location),
                       reinterpret_cast<intptr_t>(name), static_cast<intptr_t>(id),
                       reinterpret_cast<intptr_t>(action), reinterpret_cast<intptr_t>(kind_word(kind)),
                       static_cast<intptr_t>(filter.count), static_cast<intptr_t>(filter.kinds[0]),
                       static_cast<intptr_t>(filter.kinds[1]));
}

}  // namespace

void SMenuInit(int32_t) {}

char *SGUINoUnderline(char *destination, const char *source, long limit) {
    std::string kept;
    for (long i = 0; source && source[i] && i < limit; i++)
        if (source[i] != '&') kept += source[i];
    if (!destination) destination = static_cast<char *>(S_alloc(static_cast<long>(kept.size() + 1), 1, S_evaluator));
    std::memcpy(destination, kept.c_str(), kept.size() + 1);
    return destination;
}

int SMenuMatchNames(const char *a, const char *b, int exact) {
    std::string x = SGUINoUnderline(nullptr, a, max_name_chars), y = SGUINoUnderline(nullptr, b, max_name_chars);
    if (exact) return QvStrcasecmp(x.c_str(), y.c_str()) == 0;
    for (char &ch : x) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    for (char &ch : y) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return x.find(y) != std::string::npos;
}

extern "C" {

S_EXPORT s_object *S_GetSMenu(s_object *, s_object *, evaluator_record *ev) {
    require_gui("get.menu", ev);
    s_object *bar = gui_take_object(gui_request(GUI_MENU_BAR, 0), ev);
    return bar ? bar : blt_in_NULL;
}

S_EXPORT s_object *S_SetSMenu(s_object *, s_object *args, evaluator_record *ev) {
    require_gui("set.menu", ev);
    if (args->length != 1) s_error(ev, "Expecting 1 argument to S_SetSMenu");
    const s_object *menu = args->value.tree[0];
    menu_check check(false, false);
    int32_t sub = check_menu(menu, check);
    if (!sub && !check.seen_window) sub = 9;
    if (!sub && !check.seen_help) sub = 10;
    if (sub)
        s_error(ev, "Value for 'menu.object' argument is illegal (%s)", sub_message(sub, check.bad_kind, true).c_str());
    return logical_result(gui_request(GUI_SET_MENU, 1, reinterpret_cast<intptr_t>(menu)) != 0, ev);
}

S_EXPORT s_object *S_SynchSMenu(s_object *, s_object *, evaluator_record *ev) {
    require_gui("synchronize.menu", ev);
    return blt_in_NULL;
}

S_EXPORT s_object *S_CallMenuItem(s_object *, s_object *args, evaluator_record *ev) {
    require_gui("call.menu.item", ev);
    if (args->length != 1) s_error(ev, "Expecting 1 argument to S_CallMenuItem");
    gui_request(GUI_CALL_ITEM, 1, reinterpret_cast<intptr_t>(args->value.tree[0]));
    return blt_in_NULL;
}

S_EXPORT s_object *S_LocateSMenuItem(s_object *, s_object *args, evaluator_record *ev) {
    require_gui("locate.menu.item", ev);
    if (args->length != 5) s_error(ev, "Expecting 5 argument to S_LocateSMenuItem");
    s_object **a = args->value.tree;
    kind_filter filter = type_filter(a[0], ev);
    const s_object *names = a[1], *ids = a[2], *actions = a[3], *exact = a[4];
    if (!is_null(names) && names->mode != S_MODE_CHAR) s_error(ev, "%s argument must be of mode %s", "'name'", "character");
    if (!is_null(ids) && ids->length > 0 && ids->mode != S_MODE_INT)
        s_error(ev, "%s argument must be of mode %s", "'id'", "integer");
    bool text_actions = !is_null(actions) && actions->mode == S_MODE_CHAR;
    bool exactly = exact && exact->mode == S_MODE_LGL && exact->length == 1 && exact->value.Long[0] == 1;
    intptr_t reply = gui_request(
        GUI_LOCATE_ITEM, 9, static_cast<intptr_t>(is_null(names) ? 0 : names->length),
        reinterpret_cast<intptr_t>(is_null(names) ? nullptr : names->value.String),
        static_cast<intptr_t>(is_null(ids) ? 0 : ids->length),
        reinterpret_cast<intptr_t>(is_null(ids) ? nullptr : ids->value.Long),
        static_cast<intptr_t>(text_actions ? actions->length : 0),
        reinterpret_cast<intptr_t>(text_actions ? actions->value.String : nullptr),
        static_cast<intptr_t>(filter.count),
        reinterpret_cast<intptr_t>(filter.kinds), static_cast<intptr_t>(exactly ? 3 : 2));
    s_object *found = gui_take_object(reply, ev);
    return found ? found : blt_in_NULL;
}

S_EXPORT s_object *S_AccessSMenu(s_object *, s_object *args, evaluator_record *ev) {
    static const char *const names[] = {"menu.length", "menu.item.type", "add.menu.item", "change.menu.item",
                                        "move.menu.item", "delete.menu.item", "get.menu.item"};
    static const long counts[] = {1, 1, 5, 6, 3, 2, 2};
    long op = ev->internal_index;
    require_gui(op >= 0 && op <= 6 ? names[op] : "S_AccessSMenu", ev);
    if (op < 0 || op > 6) s_error(ev, "Unknown operation code (%ld) for S_AccessSMenu", op);
    if (args->length != counts[op])
        s_error(ev, "Expecting %ld arguments to S_AccessSMenu, got %ld", counts[op], static_cast<long>(args->length));
    s_object **a = args->value.tree;
    const s_object *location = a[0];
    if (op != 0 && empty_location(location)) s_error(ev, "'%slocation' argument must be specified", "");

    if (op == 0) {
        kind_filter popup;
        popup.kinds[popup.count++] = KIND_POPUP;
        if (!empty_location(location)) {
            s_object *found = find_location(location, popup, ev);
            if (!found) not_found(popup, ev);
        }
        s_object *r = alcvec(S_MODE_INT, 1, ev);
        r->value.Long[0] = static_cast<int32_t>(gui_request(GUI_MENU_LENGTH, 1, reinterpret_cast<intptr_t>(location)));
        return r;
    }
    kind_filter filter = op >= 3 ? type_filter(a[1], ev) : kind_filter{};
    s_object *found = find_location(location, filter, ev);
    if (!found || found->length == 0) {
        if (op == 6) return blt_in_NULL;
        not_found(filter, ev);
    }
    switch (op) {
    case 1: {
        const char *text = reinterpret_cast<const char *>(
            gui_request(GUI_MENU_ITEM_TYPE, 1, reinterpret_cast<intptr_t>(location)));
        s_object *r = alcvec(S_MODE_CHAR, 1, ev);
        r->value.String[0] = c_s_cpy(text ? text : "", ev);
        return r;
    }
    case 2: {
        smenu_item spec = check_spec(nullptr, a[1], a[2], a[3], a[4], "", ev);
        return logical_result(send_change(2, location, spec.name.c_str(), spec.id, spec.action, spec.kind,
                                          kind_filter{}) != 0, ev);
    }
    case 3: {
        smenu_item old = spec_of(found_item(found, ev));
        smenu_item spec = check_spec(&old, a[2], a[3], a[4], a[5], "new.", ev);
        bool kind_changed = spec.kind != old.kind, name_changed = spec.name != old.name,
             id_changed = spec.id != old.id, action_changed = !same_action(spec.action, old.action);
        if (!kind_changed && !name_changed && !id_changed && !action_changed) return logical_result(false, ev);
        return logical_result(send_change(3, location, name_changed ? spec.name.c_str() : nullptr,
                                          id_changed ? spec.id : 0, action_changed ? spec.action : nullptr,
                                          kind_changed ? spec.kind : KIND_NONE, filter) != 0, ev);
    }
    case 4: {
        const s_object *to = a[2];
        if (empty_location(to)) s_error(ev, "'%slocation' argument must be specified", "new.");
        s_object *target = find_location(to, kind_filter{}, ev);
        if (!target || target->length == 0) s_error(ev, "Unable to find specified new.location");
        return logical_result(gui_request(GUI_MOVE_ITEM, 4, reinterpret_cast<intptr_t>(location),
                                          reinterpret_cast<intptr_t>(to), intptr_t{0}, intptr_t{0}) != 0, ev);
    }
    case 5:
        return logical_result(send_change(5, location, nullptr, 0, nullptr, KIND_NONE, filter) != 0, ev);
    default:
        return const_cast<s_object *>(found->value.tree[0]);
    }
}

}  // extern "C"

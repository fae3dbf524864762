// A graphical front end for tests: runs the engine in the graphical
// application mode and answers its requests from an in-memory menu bar,
// scripted dialog answers, a help log, automation objects kept as property
// maps and a history list.  Every request it answers is written to standard
// output as a "[host]" line, so a script's expected output shows what the
// engine asked.
#include <Kelb.h>

#include <cctype>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// A node owns its submenu by value, so copying a node copies the whole tree below it. The id
// decides which other field counts: items for a popup, action for a command, neither for a
// separator.
struct menu_node {
    std::string name;
    int32_t id = 0;  // -1 popup, 0 separator, else a command
    std::string action;
    std::vector<menu_node> items;
};

// One record serves the whole process and lasts from the first request to the end, so menu edits
// and automation objects made by one request are seen by the next.
struct host_state {
    std::vector<menu_node> bar;
    std::map<int32_t, std::map<std::string, std::string>> ole;  // instance -> properties
    int32_t next_instance = 1;
    long released = 0;
    // Set by request 532 and cleared by message 5 or by a request other than 531 and 532, so that
    // the next program waited for is logged again.
    bool in_local_wait = false;  // between the 532s of one program the engine started
};

// Answers scripts choose through the environment (setenv from S):
// GUI_HOST_PAGE="<width>x<height>" is the page size the host gives, and a
// non-empty GUI_HOST_INTERRUPT_WAIT answers a local wait's events with -4.
const char *script_setting(const char *name) {
    // A variable set to the empty string counts as unset, so a script can withdraw a setting
    // without removing the variable.
    const char *v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// The static is built at the first call, and callers get a reference to the same object, so
// changes through it persist.
host_state &host() {
    static host_state state;
    return state;
}

// The attribute lets the compiler check the arguments against the format. It sits on a declaration
// of its own because GCC does not accept it in this place on a definition.
void say(const char *format, ...) __attribute__((format(printf, 1, 2)));
void say(const char *format, ...) {
    // Flushing before and after the line keeps it in its place among output that reaches the same
    // descriptor by another route than this stdio buffer.
    std::fflush(stdout);
    std::fputs("[host] ", stdout);
    va_list ap;
    va_start(ap, format);
    std::vprintf(format, ap);
    va_end(ap);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The id of -1 is what makes the node a popup for the rest of the code; an empty item list does
// not change that.
menu_node popup(const char *name, std::vector<menu_node> items) {
    menu_node n;
    n.name = name;
    n.id = -1;
    n.items = std::move(items);
    return n;
}
menu_node command(const char *name, int32_t id, const char *action) {
    menu_node n;
    n.name = name;
    n.id = id;
    n.action = action;
    return n;
}

// The separator is a command with id 0 and no name. The highest id here is 201, so the first id
// given out by next_id on this bar is 202.
void initial_bar() {
    host().bar = {popup("&File", {command("&Open", 101, "open()"), command("", 0, ""), command("E&xit", 102, "q()")}),
                  popup("&Window", {}), popup("&Help", {command("&About", 201, "about()")})};
}

// ---- S objects ----

s_object *text(const std::string &value) {
    s_object *x = alcvec(S_MODE_CHAR, 1, S_evaluator);
    x->value.String[0] = c_s_cpy(value.c_str(), S_evaluator);
    return x;
}
s_object *integer(int32_t value) {
    s_object *x = alcvec(S_MODE_INT, 1, S_evaluator);
    x->value.Long[0] = value;
    return x;
}
// The name is stored on the element itself, not in the list. A null name leaves the element's own
// name as it was, which is how menu items are put into a menu.
void put(s_object *list, long i, s_object *element, const char *name) {
    list->value.tree[i] = element;
    if (name) element->name = make_name(name, S_evaluator)->value.Char;
}

// Declared ahead because as_menu and as_object call each other, one level of the menu tree per
// round.
s_object *as_object(const menu_node &node);
s_object *as_menu(const std::vector<menu_node> &items) {
    s_object *list = alcvec(S_MODE_LIST, static_cast<long>(items.size()), S_evaluator);
    for (size_t i = 0; i < items.size(); i++) put(list, static_cast<long>(i), as_object(items[i]), nullptr);
    return list;
}
// The order name, id, action is a contract with from_object, which reads by position and not by
// name. A separator becomes ("", 0, NULL), and a popup without items gets a list of length 0 as
// its action.
s_object *as_object(const menu_node &node) {
    s_object *item = alcvec(S_MODE_LIST, 3, S_evaluator);
    put(item, 0, text(node.name), "name");
    put(item, 1, integer(node.id), "id");
    s_object *action = node.id < 0 ? as_menu(node.items) : node.id == 0 ? alcvec(S_MODE_NULL, 0, S_evaluator)
                                                                        : text(node.action);
    put(item, 2, action, "action");
    return item;
}

// The inverse of as_object. The item must be a list of at least three elements, with a text first
// and an integer second, as these are read without a test. An action that does not fit the id is
// dropped: a popup without a list becomes an empty popup.
menu_node from_object(const s_object *item) {
    menu_node n;
    n.name = item->value.tree[0]->value.String[0];
    n.id = item->value.tree[1]->value.Long[0];
    const s_object *action = item->value.tree[2];
    if (n.id < 0 && action->mode == S_MODE_LIST)
        for (int32_t i = 0; i < action->length; i++) n.items.push_back(from_object(action->value.tree[i]));
    if (n.id > 0 && action->mode == S_MODE_CHAR && action->length == 1) n.action = action->value.String[0];
    return n;
}

// ---- locations: the names of the popups down to the item, compared
// ignoring case and "&" ----

std::string plain(const std::string &name) {
    // "E&xit" and "EXIT" both become "exit". The cast to unsigned char is needed because tolower
    // is undefined for negative values other than EOF, which a plain char above 127 may be.
    std::string out;
    for (char ch : name)
        if (ch != '&') out += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

// For the log only, so case and "&" are kept: the names "&File" and "&Open" give "&File/&Open". A
// location that is not text gives "(none)", and one without names gives "(bar)".
std::string path_text(const s_object *location) {
    if (!location || location->mode != S_MODE_CHAR) return "(none)";
    std::string out;
    for (int32_t i = 0; i < location->length; i++) out += (i ? "/" : "") + std::string(location->value.String[i]);
    return out.empty() ? "(bar)" : out;
}

// The list holding the item at the location and its position; null when none.
std::vector<menu_node> *find(const s_object *location, size_t *position) {
    // An empty location means the bar itself, which has no list holding it, so the answer is null
    // just as for a path that matches nothing. The position is written only when an item is found.
    // With equal names on one level the first wins.
    if (!location || location->mode != S_MODE_CHAR || location->length == 0) return nullptr;
    std::vector<menu_node> *level = &host().bar;
    for (int32_t i = 0; i < location->length; i++) {
        std::string want = plain(location->value.String[i]);
        size_t k = 0;
        while (k < level->size() && plain((*level)[k].name) != want) k++;
        if (k == level->size()) return nullptr;
        if (i + 1 == location->length) {
            *position = k;
            return level;
        }
        // The path goes on but this item is no popup, so there is nothing below it to search.
        if ((*level)[k].id >= 0) return nullptr;
        level = &(*level)[k].items;
    }
    return nullptr;
}

// The codes by which the kind filters of requests 1024 and 1025 name a popup, a separator and a
// command, in that order.
int32_t kind_code(int32_t id) { return id < 0 ? 1040 : id == 0 ? 3072 : 1024; }

// Lists a popup before its own items, at all depths. The pointers lead into the tree itself, so
// they hold only until an item is added or removed.
void all_items(std::vector<menu_node> &level, std::vector<const menu_node *> &out) {
    for (menu_node &n : level) {
        out.push_back(&n);
        if (n.id < 0) all_items(n.items, out);
    }
}

// Starting from 0 keeps the -1 of popups out of the maximum; a bar without commands gives 1. Ids
// in submenus count too, so the result is unused anywhere in the bar.
int32_t next_id() {
    std::vector<const menu_node *> items;
    all_items(host().bar, items);
    int32_t top = 0;
    for (const menu_node *n : items) top = n->id > top ? n->id : top;
    return top + 1;
}

// Only the answer to 1020 is logged with its address range; 1024 and 1025 pass through silently.
// An address above 0xFFFFFFFF would not survive a 32-bit result, hence the intptr_t.
intptr_t object_reply(s_object *x, int32_t code) {
    uintptr_t address = reinterpret_cast<uintptr_t>(x);
    if (code == 1020) say("1020 answers the bar at an address %s 4 GiB", address > 0xFFFFFFFFu ? "above" : "below");
    return reinterpret_cast<intptr_t>(x);
}

// The meaning of the words in w depends on the code, and so does the reply: an S object's address,
// a string's address, a count, or 1 and 0 for done and not found.
intptr_t menu_request(int32_t code, int32_t count, intptr_t *w) {
    switch (code) {
    case 1020:
        return object_reply(as_menu(host().bar), code);
    case 1021: {
        const s_object *menu = reinterpret_cast<const s_object *>(w[0]);
        // The new bar is built from copies held in std::string, so it does not depend on the
        // engine's objects once the request is answered.
        host().bar.clear();
        for (int32_t i = 0; i < menu->length; i++) host().bar.push_back(from_object(menu->value.tree[i]));
        say("1021 set.menu with %d items", menu->length);
        return 1;
    }
    case 1022: {
        const s_object *location = reinterpret_cast<const s_object *>(w[0]);
        size_t k = 0;
        std::vector<menu_node> *level = find(location, &k);
        // An empty location ends here, since find has no list for it, and gets the number of items
        // on the bar. A command or separator found by its path answers 0 below.
        if (!level) return static_cast<intptr_t>(host().bar.size());
        return static_cast<intptr_t>((*level)[k].items.size());
    }
    case 1023: {
        size_t k = 0;
        std::vector<menu_node> *level = find(reinterpret_cast<const s_object *>(w[0]), &k);
        static const char *const words[] = {"popup", "separator", "item"};
        if (!level) return 0;
        int32_t id = (*level)[k].id;
        // The reply is the address of a string literal, which stays valid after the return.
        return reinterpret_cast<intptr_t>(words[id < 0 ? 0 : id == 0 ? 1 : 2]);
    }
    case 1024: {
        const s_object *location = reinterpret_cast<const s_object *>(w[0]);
        // The count of kinds is read only when the request carries a second word; otherwise there
        // is no filter.
        long kinds = count > 1 ? static_cast<long>(w[1]) : 0;
        say("1024 find %s with %ld kinds", path_text(location).c_str(), kinds);
        // Answers the engine must refuse: a freed header, and a status word.
        if (path_text(location) == "Broken") {
            static s_object freed{};
            freed.Type = S_TYPE_FREED;
            freed.mode = S_MODE_LIST;
            return reinterpret_cast<intptr_t>(&freed);
        }
        if (path_text(location) == "Status") return 1;
        size_t k = 0;
        std::vector<menu_node> *level = find(location, &k);
        if (!level) return 0;
        const menu_node &n = (*level)[k];
        bool wanted = kinds == 0;
        // At most two kinds are looked at, w[2] and w[3], whatever count was sent. Without kinds
        // the item is wanted as it is.
        for (long i = 0; i < kinds && i < 2; i++) wanted = wanted || w[2 + i] == kind_code(n.id);
        // The item goes back as a menu of one. An item of the wrong kind gives an empty list,
        // whereas a location that is not found gives 0.
        std::vector<menu_node> matches;
        if (wanted) matches.push_back(n);
        return object_reply(as_menu(matches), code);
    }
    case 1025: {
        // Names, ids and kinds come as pairs of a count and an array: w[0] and w[1], w[2] and
        // w[3], w[6] and w[7]. An item must pass all three filters, matching any one entry within
        // each; a filter with count 0 lets everything pass.
        long names = static_cast<long>(w[0]), ids = static_cast<long>(w[2]), kinds = static_cast<long>(w[6]);
        char **name_data = reinterpret_cast<char **>(w[1]);
        int32_t *id_data = reinterpret_cast<int32_t *>(w[3]);
        int32_t *kind_data = reinterpret_cast<int32_t *>(w[7]);
        bool exact = w[8] == 3;
        std::vector<const menu_node *> items;
        all_items(host().bar, items);
        std::vector<menu_node> matches;
        for (const menu_node *n : items) {
            bool ok = true;
            for (long i = 0; i < kinds; i++) ok = ok && (i == 0 ? false : true);
            if (kinds > 0) {
                ok = false;
                for (long i = 0; i < kinds; i++) ok = ok || kind_data[i] == kind_code(n->id);
            }
            if (names > 0) {
                bool any = false;
                for (long i = 0; i < names; i++) {
                    std::string a = plain(n->name), b = plain(name_data[i]);
                    // Both sides went through plain, so without the exact mode "op" finds "&Open",
                    // while with it "open" is needed.
                    any = any || (exact ? a == b : a.find(b) != std::string::npos);
                }
                ok = ok && any;
            }
            if (ids > 0) {
                bool any = false;
                for (long i = 0; i < ids; i++) any = any || id_data[i] == n->id;
                ok = ok && any;
            }
            // The copy brings its submenu along, so when a popup and one of its items both match,
            // the item appears inside the popup and again by itself.
            if (ok) matches.push_back(*n);
        }
        if (matches.empty()) return 0;
        return object_reply(as_menu(matches), code);
    }
    case 1026: {
        const s_object *item = reinterpret_cast<const s_object *>(w[0]);
        // The shape is tested before the name is read, so an argument that is no item is logged
        // instead of followed.
        say("1026 call %s", item && item->mode == S_MODE_LIST && item->length == 3
                                ? item->value.tree[0]->value.String[0] : "(not an item)");
        return 0;
    }
    case 1027: {
        long op = static_cast<long>(w[0]);
        const s_object *location = reinterpret_cast<const s_object *>(w[1]);
        const char *name = reinterpret_cast<const char *>(w[2]);
        int32_t id = static_cast<int32_t>(w[3]);
        const s_object *action = reinterpret_cast<const s_object *>(w[4]);
        const char *kind = reinterpret_cast<const char *>(w[5]);
        std::string action_text = !action ? "none" : action->mode == S_MODE_CHAR && action->length == 1
                                                         ? std::string("\"") + action->value.String[0] + "\""
                                                         : action->mode == S_MODE_LIST ? "a submenu" : "other";
        // The quoted name is a temporary string that lives until the end of this full expression,
        // so its c_str() is still valid while say prints it.
        say("1027 op %ld at %s: name %s, id %d, action %s, kind %s, %ld filter kinds", op,
            path_text(location).c_str(), name ? (std::string("\"") + name + "\"").c_str() : "none", id,
            action_text.c_str(), kind ? kind : "none", static_cast<long>(w[6]));
        size_t k = 0;
        std::vector<menu_node> *level = find(location, &k);
        if (!level) return 0;
        if (op == 2) {
            menu_node n;
            n.name = name ? name : "";
            // An id of -2 asks the host to choose one. next_id runs before the new node joins the
            // tree, so the node does not count itself.
            n.id = id == -2 ? next_id() : id;
            if (n.id > 0 && action && action->mode == S_MODE_CHAR && action->length == 1) n.action = action->value.String[0];
            if (n.id < 0 && action && action->mode == S_MODE_LIST) n = from_object(as_object(n)), n.name = name;
            menu_node &target = (*level)[k];
            // A popup takes the new item at its end; any other item gets it as its next neighbour.
            // Request 1028 differs here and puts a moved item before its target.
            if (target.id < 0) target.items.push_back(n);
            else level->insert(level->begin() + static_cast<long>(k) + 1, n);
        } else if (op == 3) {
            menu_node &n = (*level)[k];
            // What is not given stays: a null name, an id of 0 and an action that is not a single
            // text leave the old value. So an item cannot be turned into a separator this way.
            if (name) n.name = name;
            if (id) n.id = id;
            if (action && action->mode == S_MODE_CHAR && action->length == 1) n.action = action->value.String[0];
        } else if (op == 5) {
            level->erase(level->begin() + static_cast<long>(k));
        }
        return 1;
    }
    case 1028: {
        const s_object *from = reinterpret_cast<const s_object *>(w[0]), *to = reinterpret_cast<const s_object *>(w[1]);
        say("1028 move %s to %s", path_text(from).c_str(), path_text(to).c_str());
        size_t a = 0, b = 0;
        std::vector<menu_node> *la = find(from, &a);
        if (!la) return 0;
        // A copy is taken first because the erase below destroys the node with its submenu.
        menu_node moved = (*la)[a];
        la->erase(la->begin() + static_cast<long>(a));
        // The target is looked up after the erase, when positions have shifted. Moving "&Open" to
        // "E&xit" in the first File menu finds "E&xit" at 1 instead of 2, and the order becomes
        // separator, "&Open", "E&xit".
        std::vector<menu_node> *lb = find(to, &b);
        if (!lb) return 0;
        if ((*lb)[b].id < 0) (*lb)[b].items.push_back(moved);
        else lb->insert(lb->begin() + static_cast<long>(b), moved);
        return 1;
    }
    default:
        return 0;
    }
}

// ---- automation objects ----

intptr_t ole_request(int32_t code, intptr_t *w) {
    // w[3] is the operation's name, used for the log alone; the code selects the action, and w[4]
    // holds its arguments as one S object.
    const char *operation = reinterpret_cast<const char *>(w[3]);
    s_object *sent = reinterpret_cast<s_object *>(w[4]);
    say("%d %s", code, operation);
    auto &objects = host().ole;
    switch (code) {
    case 1050: {
        // Instances are numbered from 1 and a number is not used again after 1051 removes its
        // object, so an old number cannot reach a newer object.
        int32_t instance = host().next_instance++;
        objects[instance]["Name"] = sent->value.String[0];
        return reinterpret_cast<intptr_t>(integer(instance));
    }
    case 1051:
        objects.erase(sent->value.Long[0]);
        return reinterpret_cast<intptr_t>(integer(1));
    case 1055: {
        int32_t instance = sent->value.tree[0]->value.Long[0];
        const s_object *names = sent->value.tree[1];
        s_object *values = alcvec(S_MODE_LIST, names->length, S_evaluator);
        for (int32_t i = 0; i < names->length; i++) {
            auto &props = objects[instance];
            auto it = props.find(names->value.String[i]);
            // A property that was never set is answered with NULL in its place, so the values stay
            // parallel to the names asked for.
            put(values, i, it == props.end() ? alcvec(S_MODE_NULL, 0, S_evaluator) : text(it->second),
                names->value.String[i]);
        }
        return reinterpret_cast<intptr_t>(values);
    }
    case 1056: {
        int32_t instance = sent->value.tree[0]->value.Long[0];
        const s_object *values = sent->value.tree[1];
        for (int32_t i = 0; i < values->length; i++) {
            const s_object *v = values->value.tree[i];
            // Only named single texts are kept, as the map holds strings; other values are passed
            // over.
            if (v->name && v->mode == S_MODE_CHAR && v->length == 1) objects[instance][v->name] = v->value.String[0];
        }
        return reinterpret_cast<intptr_t>(integer(values->length));
    }
    case 1054:
        // No method is run: the reply repeats its name, so that "Show" comes back as "called
        // Show".
        return reinterpret_cast<intptr_t>(text(std::string("called ") + sent->value.tree[1]->value.String[0]));
    case 1057:
        return reinterpret_cast<intptr_t>(integer(objects.count(sent->value.Long[0]) ? 1 : 0));
    default:
        return 0;
    }
}

// ---- dialogs: the template is described, and the answer chosen by the
// title: "Cancel..." cancels, anything else is OK with a value per control ----

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Put together byte by byte, low word first, so p needs no alignment and the machine's byte order
// does not matter: 40 00 00 80 gives 0x80000040. The cast before the shift keeps the top bit out
// of a signed int.
uint32_t le32(const uint8_t *p) { return le16(p) | (static_cast<uint32_t>(le16(p + 2)) << 16); }

// The UTF-16 text at p as bytes (code units below 256); p moves past it.
std::string wide_text(const uint8_t *&p) {
    std::string out;
    for (; le16(p); p += 2) {
        char c = static_cast<char>(le16(p) & 0xff);
        // Line ends are spelled out as \r and \n so that a text with several lines stays on one
        // log line.
        out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    // Steps over the terminating zero unit, so p stands at the next field even after an empty
    // text.
    p += 2;
    return out;
}

intptr_t dialog_request(intptr_t *w) {
    const uint8_t *base = reinterpret_cast<const uint8_t *>(w[0]), *p = base;
    uint32_t style = le32(p);
    uint16_t count = le16(p + 8);
    // Positions and sizes are signed 16-bit values; without the casts a position of -1 would print
    // as 65535.
    say("1030 dialog: style %08X, %u controls, at %d,%d size %dx%d, largest id %ld", style, count,
        static_cast<int16_t>(le16(p + 10)), static_cast<int16_t>(le16(p + 12)), static_cast<int16_t>(le16(p + 14)),
        static_cast<int16_t>(le16(p + 16)), static_cast<long>(w[2]));
    // The fixed head is 18 bytes: two 4-byte words, of which the second is not looked at, the
    // 2-byte count and four 2-byte measures.
    p += 18;
    say("  menu %u", le16(p) == 0xFFFF ? le16(p + 2) : 0);
    // A menu field starting with 0xFFFF is followed by a number and takes 4 bytes; otherwise it is
    // taken as a single 2-byte word. The next step passes the class field, also taken as one word.
    p += le16(p) == 0xFFFF ? 4 : 2;
    p += 2;
    std::string title = wide_text(p);
    say("  title \"%s\"", title.c_str());
    // This style bit tells whether a point size and a face name follow the title. Reading them
    // when it is clear, or not reading them when it is set, would misplace all the controls after
    // them.
    if (style & 0x40) {
        uint16_t points = le16(p);
        p += 2;
        std::string face = wide_text(p);
        say("  font %u \"%s\"", points, face.c_str());
    }
    // A control begins at a multiple of four bytes counted from the template's start, not from
    // address 0: after a control ending at offset 50 the next begins at 52.
    for (unsigned i = 0; i < count; i++) {
        while ((p - base) % 4) p++;
        const uint8_t *start = p;
        uint32_t cstyle = le32(p);
        int16_t x = static_cast<int16_t>(le16(p + 8)), y = static_cast<int16_t>(le16(p + 10)),
                cx = static_cast<int16_t>(le16(p + 12)), cy = static_cast<int16_t>(le16(p + 14));
        uint16_t id = le16(p + 16), atom = le16(p + 20);
        // The 22 bytes are an 18-byte head and a class field of two words, the second being the
        // atom read above. A class given as a text would not fit this walk.
        p += 22;
        std::string textual = wide_text(p);
        p += 2;
        // The size is logged rounded up to four: a control with the text "OK" takes 22 + 6 + 2 =
        // 30 bytes and is shown as 32.
        size_t bytes = static_cast<size_t>(p - start);
        say("  control id %u class %02X style %08X at %d,%d size %dx%d text \"%s\" (%zu bytes)", id, atom, cstyle, x, y,
            cx, cy, textual.c_str(), (bytes + 3) / 4 * 4);
    }
    intptr_t *block = reinterpret_cast<intptr_t *>(w[3]);
    // Cancelling returns before the answer block is touched, so no values are handed over. The
    // comparison respects case and looks only at the start of the title.
    if (title.rfind("Cancel", 0) == 0) return 2;
    if (w[1] == 1) return title.rfind("Methods", 0) == 0 ? 13 : 1;  // an argument dialog
    const s_object *controls = reinterpret_cast<const s_object *>(block[0]);
    if (controls) {
        // One text for each control, "answer 1", "answer 2" and so on, under the control's own
        // name.
        s_object *values = alcvec(S_MODE_LIST, controls->length, S_evaluator);
        for (int32_t i = 0; i < controls->length; i++)
            put(values, i, text("answer " + std::to_string(i + 1)), controls->value.tree[i]->name);
        block[1] = reinterpret_cast<intptr_t>(values);
        int32_t *changed = reinterpret_cast<int32_t *>(block[2]);
        // Only the first control is marked as changed; the marks of the others are left as the
        // engine set them. The length test keeps an empty dialog from writing a mark.
        if (controls->length > 0) changed[0] = 1;
    }
    // Static because its address is handed to the engine and must outlive this call, and an array
    // because the engine's slot takes a char * and not a const one.
    static char ok[] = "OK";
    *reinterpret_cast<char **>(block[4]) = ok;
    return 1;
}

}  // namespace

extern "C" {

// The pointer-sized request function the engine looks up by name.
__attribute__((visibility("default"))) intptr_t S_EngineRequest(int32_t code, int32_t count, intptr_t *words) {
    if (code != 531 && code != 532) host().in_local_wait = false;
    if (code == 1032) {
        // Counted without a log line; scripts read the total through gui_host_released.
        host().released++;
        return 0;
    }
    if (code >= 1020 && code <= 1028) return menu_request(code, count, words);
    if (code >= 1050 && code <= 1064) return ole_request(code, words);
    if (code == 1029) {
        const double *inf = reinterpret_cast<const double *>(words[0]);
        say("1029 infinities %s", *inf > 1e308 ? "given" : "wrong");
        return 0;
    }
    if (code == 1030) return dialog_request(words);
    if (code == 520) {
        say("520 start \"%s\" flags %ld", reinterpret_cast<const char *>(words[0]), static_cast<long>(words[1]));
        // A command containing "missing" stands for a program that cannot be started and gets 0;
        // any other gets the fixed handle 7.
        return std::strstr(reinterpret_cast<const char *>(words[0]), "missing") ? 0 : 7;
    }
    if (code == 521) {
        // The counter is shared by all handles and goes on through the whole run, so the answers
        // are 259, 259, 0 and then the same again, whichever program is polled.
        static int polls = 0;
        say("521 poll handle %ld", static_cast<long>(words[0]));
        return ++polls % 3 ? 259 : 0;  // running twice, then finished
    }
    // A local program's polls are logged once per program: how many there
    // are depends on the machine's speed.
    if (code == 532) {
        if (!host().in_local_wait) say("532 waiting for a program of the engine");
        host().in_local_wait = true;
        return 0;
    }
    if (code == 531) {
        // Only events outside a local wait are logged. The answer goes out through words[0], and
        // the function's own result is 0 in both cases.
        bool local = words[1] == 1;
        if (!local) say("531 events");
        *reinterpret_cast<int32_t *>(words[0]) = local && script_setting("GUI_HOST_INTERRUPT_WAIT") ? -4 : 0;
        return 0;
    }
    if (code == 510) {
        // Lines holding the pattern; each run of consecutive matching lines is a group.
        char **lines = reinterpret_cast<char **>(words[0]);
        long count = static_cast<long>(words[1]);
        const char *pattern = *reinterpret_cast<char **>(words[2]);
        int32_t *indices = reinterpret_cast<int32_t *>(words[7]), *groups = reinterpret_cast<int32_t *>(words[9]);
        // With a null words[7] the request only counts the matches. Otherwise indices and groups
        // must both have room for that many entries, as they are filled without a bound.
        std::vector<int32_t> found;
        for (long i = 0; i < count; i++)
            if (std::strstr(lines[i], pattern)) found.push_back(static_cast<int32_t>(i));
        say("510 search \"%s\" direction %ld%s: %zu matches", pattern, static_cast<long>(words[6]),
            indices ? " (filling)" : "", found.size());
        if (indices)
            for (size_t k = 0; k < found.size(); k++) {
                indices[k] = found[k];
                size_t run = 0;
                if (k == 0 || found[k - 1] + 1 != found[k])
                    while (k + run < found.size() && found[k + run] == found[k] + static_cast<int32_t>(run)) run++;
                groups[k] = static_cast<int32_t>(run);
            }
        return static_cast<intptr_t>(found.size());
    }
    if (code == 540) {
        // The directory is cut off so that the expected output does not depend on where the help
        // file lies.
        const char *file = reinterpret_cast<const char *>(words[1]), *slash = std::strrchr(file, '/');
        say("540 help command %ld, file %s, topic \"%s\"", static_cast<long>(words[0]), slash ? slash + 1 : file,
            reinterpret_cast<const char *>(words[2]));
        return std::strcmp(reinterpret_cast<const char *>(words[2]), "declined") != 0;
    }
    if (code == 1031) {
        const char *keys = reinterpret_cast<const char *>(words[0]);
        say("1031 keystrokes \"%s\"", keys);
        return std::strcmp(keys, "refuse") != 0;
    }
    return 0;
}

// The 32-bit message function: the page size is filled in when a script
// has set one; output notices and the rest need no answer.
__attribute__((visibility("default"))) int32_t S_EngineMessage(int32_t code, int32_t, intptr_t *words) {
    if (code == 5) host().in_local_wait = false;
    const char *page = script_setting("GUI_HOST_PAGE");
    long width = 0, height = 0;
    // Both numbers must be read: "800x600" gives 2 and is used, "800" gives 1 and leaves the
    // engine's values alone. The test of page comes first because sscanf must not get a null
    // pointer.
    if (code == 502 && page && std::sscanf(page, "%ldx%ld", &width, &height) == 2) {
        if (words[0]) *reinterpret_cast<long *>(words[0]) = width;
        if (words[1]) *reinterpret_cast<long *>(words[1]) = height;
        const char *name = reinterpret_cast<const char *>(words[2]);
        say("502 page size of %s", name ? name : "(no name)");
    }
    return 0;
}

// For scripts: how many front-end objects the engine has given back.
__attribute__((visibility("default"))) void gui_host_released(int32_t *count) {
    *count = static_cast<int32_t>(host().released);
}
}

int main(int argc, char **argv) {
    // A directory already chosen by the caller is kept; otherwise TMPDIR is used, or /tmp when
    // that is unset or empty.
    if (!std::getenv("S_TMPDIR")) {
        const char *tmp = std::getenv("TMPDIR");
        setenv("S_TMPDIR", tmp && *tmp ? tmp : "/tmp", 1);
    }
    // These two replace whatever the caller had set, and they come before KelbWin32 so that the
    // engine finds them when it starts.
    setenv("S_DISPLAY_MODE", "v+gui", 1);
    setenv("S_INPUT_MODE", "console", 1);
    // The bar must be filled before the engine runs, since its first menu request may come at any
    // time after that.
    initial_bar();
    int r = KelbWin32(argc, argv, nullptr);
    // A result of 0 from KelbWin32 ends the process with status 1 and without closing a session.
    // Otherwise the session is ended, and if that call returns, main runs off its end, which means
    // status 0.
    if (r == 0) return 1;
    Kelb_EndSession();
}

// Locale functions: S_setlocale maps the category names onto the runtime's
// categories; S_localeconv copies the runtime's conventions into texts.
#include "language/locale.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "storage/storage.h"
#include "language/language_state.h"

// Creates the "C" locale on first use and keeps the handle in the shared language state, so later
// calls return the same one. A failed newlocale leaves the handle null, and the next call tries
// again.
locale_t c_numeric_locale() {
    locale_t &loc = language_st().c_numeric;
    if (!loc) loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// Looks the category up by exact name, then either queries or sets it. A null or empty category
// matches nothing and is refused like any unknown name.
extern "C" char *S_setlocale(char **category, char **locale) {
    evaluator_record *ev = S_evaluator;
    const char *name = category && *category ? *category : "";
    static const struct {
        const char *name;
        int code;
    } categories[] = {{"LC_CTYPE", LC_CTYPE},       {"LC_NUMERIC", LC_NUMERIC},
                      {"LC_TIME", LC_TIME},         {"LC_COLLATE", LC_COLLATE},
                      {"LC_MONETARY", LC_MONETARY}, {"LC_ALL", LC_ALL}};
    int code = -1;
    for (const auto &c : categories)
        if (std::strcmp(name, c.name) == 0) code = c.code;
    if (code < 0) {
        // Only warns: code stays -1, so no locale is changed and the caller gets "" back.
        if (std::strcmp(name, "LC_MESSAGES") == 0) {
            s_warning(ev, "locale category LC_MESSAGES not used on this machine");
        } else {
            s_error(ev, "locale category must be LC_CTYPE, LC_NUMERIC, LC_TIME, LC_COLLATE, "
                        "LC_MONETARY, LC_MESSAGES, or LC_ALL");
        }
    }
    const char *result = nullptr;
    if (code >= 0) {
        // A null locale counts as "", which asks setlocale for the environment's default.
        // "GET_LOCALE" passes a null pointer instead, which reads the current name without
        // changing it.
        const char *wanted = locale && *locale ? *locale : "";
        result = std::strcmp(wanted, "GET_LOCALE") == 0 ? std::setlocale(code, nullptr)
                                                         : std::setlocale(code, wanted);
    }
    // The runtime may overwrite its string on the next setlocale call, hence the copy. A locale
    // that setlocale rejects gives null and ends up here as "".
    char *copy = c_s_cpy(result ? result : "", ev);
    if (locale) *locale = copy;
    return copy;
}

extern "C" s_object *S_localeconv(void) {
    evaluator_record *ev = S_evaluator;
    const struct lconv *lc = std::localeconv();
    // The order of texts, then numbers, must match names below: entry i takes texts[i] when i < 10
    // and numbers[i - 10] after that. For example, i = 12 pairs "p_cs_precedes" with numbers[2].
    const char *texts[10] = {lc->decimal_point,     lc->thousands_sep,     lc->grouping,
                             lc->int_curr_symbol,   lc->currency_symbol,   lc->mon_decimal_point,
                             lc->mon_thousands_sep, lc->mon_grouping,      lc->positive_sign,
                             lc->negative_sign};
    const char numbers[8] = {lc->int_frac_digits, lc->frac_digits,    lc->p_cs_precedes,
                             lc->p_sep_by_space,  lc->n_cs_precedes,  lc->n_sep_by_space,
                             lc->p_sign_posn,     lc->n_sign_posn};
    static const char *const names[18] = {
        "decimal_point", "thousands_sep",     "grouping",      "int_curr_symbol",
        "currency_symbol", "mon_decimal_point", "mon_thousands_sep", "mon_grouping",
        "positive_sign", "negative_sign",     "int_frac_digits", "frac_digits",
        "p_cs_precedes", "p_sep_by_space",    "n_cs_precedes", "n_sep_by_space",
        "p_sign_posn",   "n_sign_posn"};
    s_object *values = alcvec(S_MODE_CHAR, 18, ev);
    s_object *labels = alcvec(S_MODE_CHAR, 18, ev);
    for (int i = 0; i < 18; i++) {
        labels->value.String[i] = c_s_cpy(names[i], ev);
        if (i < 10) {
            values->value.String[i] = c_s_cpy(texts[i] ? texts[i] : "", ev);
        } else {
            char text[24];
            // The conventions are one-byte numbers; CHAR_MAX (127) means unset.
            std::snprintf(text, sizeof text, "%ld",
                          static_cast<long>(static_cast<unsigned char>(numbers[i - 10])));
            values->value.String[i] = c_s_cpy(text, ev);
        }
    }
    // Element 0 holds the values and element 1 their names. Without a named class the result stays
    // a plain list.
    s_object *result = alcvec(S_MODE_LIST, 2, ev);
    result->value.tree[0] = values;
    result->value.tree[1] = labels;
    if (s_named_class()) result->Class = s_named_class();
    return result;
}

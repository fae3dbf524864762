// The defaults of the options record.
#include "core/option_defaults.h"

#include "core/evaluator.h"

#include <cstring>

void set_default_options(options_record *o) {
    // Must come first: fields not assigned below stay zero, and a later clear would wipe the
    // defaults.
    std::memset(o, 0, sizeof *o);
    o->width = option_default::width;
    o->length = option_default::length;
    o->keep = option_default::keep;
    o->object_size = option_default::object_size;
    o->memory = option_default::memory;
    o->audit_size = option_default::audit_size;
    o->digits = option_default::digits;
    o->show = option_default::show;
    o->compact = option_default::compact;
    o->scrap = option_default::scrap;
    // Integer division of the value just stored, so scrap must be set before it: 500 / 8 gives 62.
    o->scrap8 = o->scrap / 8;
    o->expressions = option_default::expressions;
}

// The defaults of the options record.
#include "core/option_defaults.h"

#include "core/evaluator.h"

#include <cstring>

void set_default_options(options_record *o) {
    std::memset(o, 0, sizeof *o);
    o->width = 80;
    o->length = 48;
    o->keep = 301;
    o->object_size = 2147483647;
    o->memory = 2147483647;
    o->audit_size = 500000;
    o->digits = 7;
    o->show = 1;
    o->compact = 100000;
    o->scrap = 500;
    o->scrap8 = o->scrap / 8;
    o->expressions = 256;
}

// The defaults of the options record, the values options() starts from
// before the session reads its environment and its .Options.
#pragma once

struct options_record;

// Clears the record and sets the option defaults (width 80, digits 7 ...).
void set_default_options(options_record *options);

// The storage switches' one record (storage/switches.h).
#include "storage/switches.h"

constinit storage_switch_record s_switches;

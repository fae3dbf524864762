// Which back-end serves which file-type code in this build.  The codes
// without one here (the foreign binary formats and the databases) are
// refused by the callers with the no-back-end message.
#include "data/transfer/backends.h"

std::unique_ptr<st_reader> make_reader(int type) {
    switch (type) {
    case 18: return make_delimited_reader();
    case 19: return make_fixed_reader();
#ifdef KELB_HAVE_READSTAT
    case 12:
    case 13:
    case 14:
    case 22:
    case 38: return make_readstat_reader(type);
#endif
#ifdef KELB_HAVE_SHAPELIB
    case 6:
    case 8: return make_dbase_reader();
#endif
#ifdef KELB_HAVE_FREEXL
    case 7: return make_excel_reader();
#endif
#ifdef KELB_HAVE_ODBC
    case 24: return make_odbc_reader();
#endif
    case 42:
    case 43:
    case 44:
    case 45: return make_direct_reader(type);
#ifdef KELB_HAVE_MATIO
    case 29: return make_matlab_reader();
#endif
#ifdef KELB_HAVE_PXLIB
    case 10: return make_paradox_reader();
#endif
#ifdef KELB_HAVE_MDBTOOLS
    case 23: return make_access_reader();
#endif
    default: return nullptr;
    }
}

std::unique_ptr<st_writer> make_writer(int type) {
    switch (type) {
    case 18: return make_delimited_writer();
    case 19: return make_fixed_writer();
    case 31: return make_html_writer();
#ifdef KELB_HAVE_READSTAT
    case 12:
    case 13:
    case 14:
    case 22:
    case 38: return make_readstat_writer(type);
#endif
#ifdef KELB_HAVE_SHAPELIB
    case 6:
    case 8: return make_dbase_writer();
#endif
#ifdef KELB_HAVE_ODBC
    case 24: return make_odbc_writer();
#endif
    case 42:
    case 43:
    case 44:
    case 45: return make_direct_writer(type);
#ifdef KELB_HAVE_MATIO
    case 29: return make_matlab_writer();
#endif
#ifdef KELB_HAVE_PXLIB
    case 10: return make_paradox_writer();
#endif
    default: return nullptr;
    }
}

// Which back-end serves which file-type code in this build.  The codes
// without one here (the foreign binary formats and the databases) are
// refused by the callers with the no-back-end message.
#include "data/transfer/backends.h"

#include "data/transfer/transfer.h"
#include "data/transfer/worksheets.h"

std::unique_ptr<st_reader> make_reader(int type) {
    switch (type) {
    case FILE_DELIMITED_ASCII: return make_delimited_reader();
    case FILE_FIXED_ASCII: return make_fixed_reader();
#ifdef KELB_HAVE_READSTAT
    case FILE_SAS_TRANSPORT:
    case FILE_SPSS_PORTABLE:
    case FILE_STATA:
    case FILE_SPSS:
    case FILE_SAS7: return make_readstat_reader(type);
#endif
#ifdef KELB_HAVE_SHAPELIB
    case FILE_DBASE:
    case FILE_FOXPRO: return make_dbase_reader();
#endif
#ifdef KELB_HAVE_FREEXL
    case FILE_EXCEL: return make_excel_reader();
#endif
    case FILE_LOTUS:
    case FILE_QUATTRO: return make_lotus_reader();
#ifdef KELB_HAVE_ODBC
    case FILE_ODBC: return make_odbc_reader();
#endif
    case FILE_DIRECT_ORACLE:
    case FILE_DIRECT_SQL_SERVER:
    case FILE_DIRECT_DB2:
    case FILE_DIRECT_SYBASE: return make_direct_reader(type);
#ifdef KELB_HAVE_MATIO
    case FILE_MATLAB: return make_matlab_reader();
#endif
#ifdef KELB_HAVE_PXLIB
    case FILE_PARADOX: return make_paradox_reader();
#endif
#ifdef KELB_HAVE_MDBTOOLS
    case FILE_ACCESS: return make_access_reader();
#endif
    default: return nullptr;
    }
}

std::unique_ptr<st_writer> make_writer(int type) {
    switch (type) {
    case FILE_DELIMITED_ASCII: return make_delimited_writer();
    case FILE_FIXED_ASCII: return make_fixed_writer();
    case FILE_HTML: return make_html_writer();
    case FILE_EXCEL: return make_excel_writer();
    case FILE_LOTUS:
    case FILE_QUATTRO: return make_lotus_writer(type);
#ifdef KELB_HAVE_READSTAT
    case FILE_SAS_TRANSPORT:
    case FILE_SPSS_PORTABLE:
    case FILE_STATA:
    case FILE_SPSS:
    case FILE_SAS7: return make_readstat_writer(type);
#endif
#ifdef KELB_HAVE_SHAPELIB
    case FILE_DBASE:
    case FILE_FOXPRO: return make_dbase_writer();
#endif
#ifdef KELB_HAVE_ODBC
    case FILE_ODBC: return make_odbc_writer();
#endif
    case FILE_DIRECT_ORACLE:
    case FILE_DIRECT_SQL_SERVER:
    case FILE_DIRECT_DB2:
    case FILE_DIRECT_SYBASE: return make_direct_writer(type);
#ifdef KELB_HAVE_MATIO
    case FILE_MATLAB: return make_matlab_writer();
#endif
#ifdef KELB_HAVE_PXLIB
    case FILE_PARADOX: return make_paradox_writer();
#endif
    default: return nullptr;
    }
}

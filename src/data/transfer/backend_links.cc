// The back-ends over outside libraries where a program links the engine's
// objects (the unit tests, the fuzz targets, the boot program): each
// back-end's record, linked in with its library.
#include "data/transfer/backends.h"

const st_backend *st_backend_of(st_library library, std::string *why) {
    switch (library) {
#ifdef KELB_HAVE_READSTAT
    case st_library::readstat: return &kelb_data_backend_readstat;
#endif
#ifdef KELB_HAVE_SHAPELIB
    case st_library::dbase: return &kelb_data_backend_dbase;
#endif
#ifdef KELB_HAVE_FREEXL
    case st_library::excel: return &kelb_data_backend_excel;
#endif
#ifdef KELB_HAVE_ODBC
    case st_library::odbc: return &kelb_data_backend_odbc;
#endif
#ifdef KELB_HAVE_MATIO
    case st_library::matlab: return &kelb_data_backend_matlab;
#endif
#ifdef KELB_HAVE_PXLIB
    case st_library::paradox: return &kelb_data_backend_paradox;
#endif
#ifdef KELB_HAVE_MDBTOOLS
    case st_library::access: return &kelb_data_backend_access;
#endif
    default: break;
    }
    if (why) *why = "This build has no back-end for this file type.";
    return nullptr;
}

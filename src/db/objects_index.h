// The __Objects index of a directory database: a hashed table of object
// names followed by the object images, mapped into memory once at attach
// time; its lookup, the marking of removed entries, and its creation from a
// boot dump.
//
// File layout (offsets from the start of the file): an integer vector of
// length N + 1 (element 0 the live entry count, elements 1..N the slots, 0
// or an entry offset); each entry at a multiple of 4 holds the image offset
// (0 when removed), the name's charmash hash and the name with its NUL,
// then the image itself for the first entry of an object.  Probing starts
// at hash mod N and steps by N/2.
#pragma once
#ifndef KELB_IN_DB
#error "db/objects_index.h is private to src/db/: include db/db.h"
#endif

#include "db/db.h"


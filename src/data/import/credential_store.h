// The per-user store of database-source passwords, keyed by the source's
// name: a file only its owner may read or write (mode 0600), created with
// O_EXCL and replaced whole through a new file and a rename.  A file whose
// mode allows others any access, or that another user owns, is refused.
#pragma once
#ifndef KELB_IN_DATA_IMPORT
#error "data/import/credential_store.h is private to src/data/import/: include data/import/import.h"
#endif

#include <string>

// $KELB_CREDENTIALS, else $XDG_CONFIG_HOME/kelb/datasource-passwords, else
// $HOME/.config/kelb/datasource-passwords; "" when none can be formed.
std::string credential_store_path();
// The password of name: 1 found, 0 absent (or no store yet), -1 refused or
// unreadable (why in *error when given).
int credential_get(const std::string &name, std::string *password, std::string *error = nullptr);
// Sets (or, for an empty password, removes) the password of name; 1 done, 0 failed.
int credential_put(const std::string &name, const std::string &password, std::string *error = nullptr);

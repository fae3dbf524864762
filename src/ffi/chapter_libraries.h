// The compiled libraries of attached chapters ("S.so" beside a .Data):
// the database layer opens and closes them through the services these
// install; the load table searches them after the libraries opened from S.
#pragma once

void install_chapter_libraries();
void remove_chapter_libraries();

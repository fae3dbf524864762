// The engine's version: the release and the dated version text that the
// audit file, version() and the start-up report show.
#pragma once

inline constexpr const char *S_RELEASE = "4-M";
inline constexpr const char *S_VERSION_TEXT = "S Tue Jul 20 14:46:24 2004";

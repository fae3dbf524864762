// The row-filter language: comparisons, arithmetic, & | ! over the
// variables of the record, the record number _rownum (from 1) and the
// sampling words samp_rand(p), samp_fixed(n, N) and samp_syst(k).
#pragma once
#ifndef KELB_IN_DATA_TRANSFER
#error "data/transfer/filter_language.h is private to src/data/transfer/: include data/transfer/transfer.h"
#endif

#include <memory>
#include <random>
#include <string>

struct st_env;
struct st_filter;

// The compiled filter, or null with *error set.
std::shared_ptr<st_filter> compile_filter(const std::string &text, const st_env &env, std::string *error);
// Whether the current record of env is kept; the sampling words draw from rng.
bool filter_keeps(st_filter &filter, const st_env &env, std::mt19937 &rng);

// The storage state: the mutable state of src/storage/ that belongs to
// one engine, reached through storage_st().  Every field carries its initial value;
// drop_storage_state gives the record back (the next use makes it anew).
#pragma once

#include "core/engine.h"
#include "storage/db_services.h"
#include "storage/pool_registry.h"

struct name_table;

// Chain heads and tables of the negative frames, indexed by -frame-1.
struct negative_arrays {
    S_arena **storage;
    header_bucket **buckets;
    void **maps;
    name_table **tables;
    long capacity;
};

struct storage_state {
    // Made without clearing: the pools' megabyte and more is cleared when
    // they are switched on (pool_registry::init), every other field has its
    // initialiser.
    storage_state() {}
    ~storage_state() = default;
    storage_state(const storage_state &) = delete;
    storage_state &operator=(const storage_state &) = delete;

    // ---- frames.cc
    negative_arrays neg = {nullptr, nullptr, nullptr, nullptr, 0};  // in the long-lived heap
    long highest_slot = -1;                  // highest database slot in use
    int init_state = 0;                      // 0 not yet, 1 under way, 2 done
    storage_db_services db_services = {};    // unset entries: no databases

    // ---- pool_registry.cc
    pool_registry pools;                     // static pools, heap regions, address range
};

KELB_STATE_ACCESSOR(storage_state, storage, storage_st)

// Frees the engine's record of this folder (null leaves it alone).
void drop_storage_state(engine_record &engine);

// Storage tracing and object-tree dumps: dumps of an object and all it
// contains, and one watched arena (the trace arena) whose reference count
// can be followed, all written to the trace output.  The traces of an
// object's deparsed text are the deparser's (language/deparse.h).
#pragma once

#include <S.h>

#include "storage/object.h"

// A view of an arena record.  A view of no arena (the placeholder) reads
// -9999 in its number fields.
class CQvArena {
  public:
    CQvArena() = default;
    explicit CQvArena(const S_arena *arena) : arena_(arena) {}
    virtual ~CQvArena() = default;
    long GetRefCount() const { return arena_ ? arena_->refCount : -9999; }
    long GetStorageFrame() const { return arena_ ? arena_->frame : -9999; }
    long GetType() const { return arena_ ? arena_->Type : -9999; }
    long GetUsed() const { return arena_ ? static_cast<long>(arena_used(arena_)) : -9999; }
    long GetSize() const { return arena_ ? static_cast<long>(arena_->size) : -9999; }
    void Trace() const;

  private:
    const S_arena *arena_ = nullptr;
};

// A view of an object header (a separate object: the header itself is
// never reinterpreted as a class with a virtual table).
class CQvObject {
  public:
    explicit CQvObject(s_object *header) : header_(header) {}
    virtual ~CQvObject() = default;
    int IsParentOf(const s_object *) const { return 1; }
    int IsParentOf(const CQvObject &) const { return 1; }
    int IsParentOf(const char *text) const;
    char *GetCharacterValue() const;
    long GetRefCount() const;
    long GetStorageFrame() const;
    s_object *header() const { return header_; }

  private:
    s_object *header_;
};

extern "C" {
S_EXPORT s_object *S_TraceTree(s_object *object);
S_EXPORT s_object *QvTraceTree(s_object *object);
S_EXPORT s_object *S_DebugTrace(s_object *object);
S_EXPORT s_object *S_DebugBreak(void);
S_EXPORT s_object *S_GetRefCount(s_object *object);
S_EXPORT s_object *S_GetStorageFrame(s_object *object);
S_EXPORT s_object *S_SetTraceArena(s_object *object);
S_EXPORT s_object *S_UnsetTraceArena(void);
S_EXPORT s_object *S_GetTraceArena(void);
S_EXPORT s_object *S_GetTraceArenaRefCount(void);
S_EXPORT s_object *S_TraceArena(void);
S_EXPORT int QvIsTracingRefCount(void);
S_EXPORT int QvTraceQvObjectTree(s_object *object, int depth);
S_EXPORT int IsValidAddress(const void *address, long size);
S_EXPORT int IsQvParentOf(s_object *a, s_object *b);
S_EXPORT int IsQvParentOfChar(const char *address, s_object *object);
}

/*
 * Handles typed reads, deletes and batch ends for the in-memory store, where a batch is only a
 * depth count.
 */
#include "engine/core/ProgressStore.h"

#include <cassert>

namespace sp {

int MemoryStore::GetInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // Null when the key holds the other type, so a stored float 2.0 reads as the fallback, not 2.
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float MemoryStore::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

void MemoryStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

bool MemoryStore::CommitBatch() {
    assert(batchDepth_ > 0 && "CommitBatch without BeginBatch: pair them through ProgressBatch");
    // With asserts compiled out, this keeps the depth from going negative.
    if (batchDepth_ > 0) --batchDepth_;
    return true;
}

}  // namespace sp

/*
 * Forwards writes to the wrapped store, then reports them through Written, which stays silent
 * while a batch is open or no callback was given.
 */
#include "app/SyncedStore.h"

#include <utility>

namespace sp {

SyncedStore::SyncedStore(std::unique_ptr<ProgressStore> inner, std::function<void()> onDurable)
    : inner_(std::move(inner)), onDurable_(std::move(onDurable)) {}

void SyncedStore::Written() {
    if (batchDepth_ == 0 && onDurable_) onDurable_();
}

void SyncedStore::SetInt(std::string_view key, int value) {
    inner_->SetInt(key, value);
    Written();
}

void SyncedStore::SetFloat(std::string_view key, float value) {
    inner_->SetFloat(key, value);
    Written();
}

void SyncedStore::DeleteKey(std::string_view key) {
    inner_->DeleteKey(key);
    Written();
}

void SyncedStore::DeleteAll() {
    inner_->DeleteAll();
    Written();
}

void SyncedStore::BeginBatch() {
    ++batchDepth_;
    inner_->BeginBatch();
}

bool SyncedStore::CommitBatch() {
    // The depth drops before Written tests it: from 2 to 1 stays silent, from 1 to 0 notifies if
    // the inner store saved.
    bool saved = inner_->CommitBatch();
    if (batchDepth_ > 0) --batchDepth_;
    // An inner pair only counts; a batch that did not save changed nothing to copy.
    if (saved) Written();
    return saved;
}

}  // namespace sp

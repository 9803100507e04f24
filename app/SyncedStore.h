// A progress store that tells its owner each time a write has become durable: after
// every write outside a batch and after each outermost batch commit that saved. The
// browser build copies its save folder to the page's persistent storage then, so a
// closed tab keeps everything the store had committed.
#pragma once

#include <functional>
#include <memory>

#include "engine/core/ProgressStore.h"

namespace sp {

class SyncedStore : public ProgressStore {
public:
    SyncedStore(std::unique_ptr<ProgressStore> inner, std::function<void()> onDurable);

    int GetInt(std::string_view key, int fallback = 0) const override {
        return inner_->GetInt(key, fallback);
    }
    float GetFloat(std::string_view key, float fallback = 0) const override {
        return inner_->GetFloat(key, fallback);
    }
    void SetInt(std::string_view key, int value) override;
    void SetFloat(std::string_view key, float value) override;
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override;
    void BeginBatch() override;
    bool CommitBatch() override;
    std::vector<std::pair<std::string, StoredValue>> Entries() const override { return inner_->Entries(); }

private:
    void Written();

    std::unique_ptr<ProgressStore> inner_;
    std::function<void()> onDurable_;
    int batchDepth_ = 0;  // open batches, >= 0
};

}  // namespace sp

// A progress store over another that counts its commits (each write outside a batch, and each outermost
// batch) and can keep the saved state after each one. What a kill at any moment could leave on disk is one
// of those states; `beforeCommit` lets a test stop the process right before commit number n.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/ProgressStore.h"

namespace sp::testing {

class CommitLogStore : public ProgressStore {
public:
    using State = std::map<std::string, StoredValue, std::less<>>;

    explicit CommitLogStore(std::unique_ptr<ProgressStore> inner = std::make_unique<MemoryStore>(),
                            bool keepStates = true)
        : inner_(std::move(inner)), keepStates_(keepStates) {}

    int GetInt(std::string_view key, int fallback = 0) const override {
        return inner_->GetInt(key, fallback);
    }
    float GetFloat(std::string_view key, float fallback = 0) const override {
        return inner_->GetFloat(key, fallback);
    }
    void SetInt(std::string_view key, int value) override {
        Commit([&] { inner_->SetInt(key, value); });
    }
    void SetFloat(std::string_view key, float value) override {
        Commit([&] { inner_->SetFloat(key, value); });
    }
    bool HasKey(std::string_view key) const override { return inner_->HasKey(key); }
    void DeleteKey(std::string_view key) override {
        Commit([&] { inner_->DeleteKey(key); });
    }
    void DeleteAll() override {
        Commit([&] { inner_->DeleteAll(); });
    }
    void BeginBatch() override {
        ++depth_;
        inner_->BeginBatch();
    }
    bool CommitBatch() override {
        if (--depth_ > 0) return inner_->CommitBatch();
        // The batch's writes are in, uncommitted: a kill before this commit must lose all of them.
        bool saved = false;
        Commit([&] { saved = inner_->CommitBatch(); });
        return saved;
    }
    std::vector<std::pair<std::string, StoredValue>> Entries() const override { return inner_->Entries(); }

    std::function<void(int commit)> beforeCommit;  // commits count from 1
    int commits() const { return commits_; }
    // The saved state after each commit, in order (kept only when asked for).
    const std::vector<State>& states() const { return states_; }

private:
    template <class Write>
    void Commit(Write write) {
        if (depth_ > 0) {
            write();
            return;
        }
        ++commits_;
        if (beforeCommit) beforeCommit(commits_);
        write();
        if (!keepStates_) return;
        auto entries = inner_->Entries();
        states_.emplace_back(entries.begin(), entries.end());
    }

    std::unique_ptr<ProgressStore> inner_;
    bool keepStates_;
    int depth_ = 0;
    int commits_ = 0;
    std::vector<State> states_;
};

}  // namespace sp::testing

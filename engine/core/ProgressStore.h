// The persistent key-value store of ints and floats that holds a game's
// progress: the interface the engine hands scripts, and an in-memory one.
// store/SqliteStore.h keeps it on disk. Keys are compared exactly; an absent
// key reads as the default (0). Ints and floats live side by side: reading a
// key as the other type gives the default.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace sp {

using StoredValue = std::variant<int, float>;

class ProgressStore {
public:
    virtual ~ProgressStore() = default;
    virtual int GetInt(std::string_view key, int fallback = 0) const = 0;
    virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
    // Outside a batch each write is durable when the call returns.
    virtual void SetInt(std::string_view key, int value) = 0;
    virtual void SetFloat(std::string_view key, float value) = 0;
    virtual bool HasKey(std::string_view key) const = 0;
    virtual void DeleteKey(std::string_view key) = 0;
    virtual void DeleteAll() = 0;

    // A batch: the writes (and deletes) between BeginBatch() and its CommitBatch() are saved together or
    // not at all, so a crash or a kill never leaves half of one game event on disk. A game event that
    // changes several keys (an area bought and the level raised, a payment step and the wallet, a shop
    // trade, an upgrade bought with its new price) writes them inside one batch; use ProgressBatch
    // (ProgressBatch.h) rather than calling these two directly.
    // - Batches nest: an inner pair only counts, the outermost CommitBatch() commits everything.
    // - Reads inside a batch see its writes.
    // - CommitBatch() returns false when the batch's writes were not saved; the store has reported why
    //   (one log line per burst of failures), and the game plays on with its own values.
    virtual void BeginBatch() = 0;
    virtual bool CommitBatch() = 0;
    // Every key with its value, in key order; for the automation's dumps, not for play.
    virtual std::vector<std::pair<std::string, StoredValue>> Entries() const = 0;
};

// For unit tests and headless runs that should leave nothing behind.
class MemoryStore : public ProgressStore {
public:
    int GetInt(std::string_view key, int fallback = 0) const override;
    float GetFloat(std::string_view key, float fallback = 0) const override;
    void SetInt(std::string_view key, int value) override { values_[std::string(key)] = value; }
    void SetFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
    bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
    void DeleteKey(std::string_view key) override;
    void DeleteAll() override { values_.clear(); }
    // Nothing here outlives the process, so a batch has nothing to hold back.
    void BeginBatch() override { ++batchDepth_; }
    bool CommitBatch() override;
    std::vector<std::pair<std::string, StoredValue>> Entries() const override {
        return {values_.begin(), values_.end()};
    }

private:
    std::map<std::string, StoredValue, std::less<>> values_;
    int batchDepth_ = 0;  // open batches, >= 0
};

}  // namespace sp

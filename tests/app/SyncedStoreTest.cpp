#include <gtest/gtest.h>

#include <memory>

#include "app/SyncedStore.h"

namespace sp {
namespace {

// A store whose batches can be made to fail, as a full disk would.
class FailingCommitStore : public MemoryStore {
public:
    bool failCommits = false;
    bool CommitBatch() override {
        MemoryStore::CommitBatch();
        return !failCommits;
    }
};

struct SyncedStoreTest : testing::Test {
    void SetUp() override {
        auto inner = std::make_unique<FailingCommitStore>();
        inner_ = inner.get();
        store_ = std::make_unique<SyncedStore>(std::move(inner), [this] { ++durable_; });
    }
    FailingCommitStore* inner_ = nullptr;
    std::unique_ptr<SyncedStore> store_;
    int durable_ = 0;
};

TEST_F(SyncedStoreTest, EachWriteOutsideABatchIsReportedOnce) {
    store_->SetInt("Level", 3);
    store_->SetFloat("x", 1.5f);
    store_->DeleteKey("Level");
    store_->DeleteAll();
    EXPECT_EQ(durable_, 4);
}

TEST_F(SyncedStoreTest, ABatchIsReportedOnlyWhenItsOutermostCommitSaves) {
    store_->BeginBatch();
    store_->SetInt("money", 10);
    store_->BeginBatch();
    store_->SetInt("takedMoney", 5);
    EXPECT_TRUE(store_->CommitBatch());
    EXPECT_EQ(durable_, 0) << "an inner commit saves nothing yet";
    store_->DeleteKey("old");
    EXPECT_TRUE(store_->CommitBatch());
    EXPECT_EQ(durable_, 1);
    EXPECT_EQ(store_->GetInt("money"), 10);
    EXPECT_EQ(store_->GetInt("takedMoney"), 5);

    // A batch that did not save leaves nothing new to copy; the next write is reported again.
    inner_->failCommits = true;
    store_->BeginBatch();
    store_->SetInt("money", 20);
    EXPECT_FALSE(store_->CommitBatch());
    EXPECT_EQ(durable_, 1);
    inner_->failCommits = false;
    store_->SetInt("money", 30);
    EXPECT_EQ(durable_, 2);
}

}  // namespace
}  // namespace sp

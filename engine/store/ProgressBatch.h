// Groups the store writes of one game event so they are saved together: the
// batch commits when it goes out of scope, or earlier through Commit().
//
//     {
//         ProgressBatch batch(engine().store());
//         store.SetInt("Complate3", 1);
//         store.SetInt("Level", 4);
//     }  // both saved, or neither
//
// Batches nest (an event inside another event's batch joins it), and reads inside a batch see its writes.
#pragma once

#include "engine/core/ProgressStore.h"

namespace sp {

class ProgressBatch {
public:
    explicit ProgressBatch(ProgressStore& store) : store_(&store) { store.BeginBatch(); }
    ~ProgressBatch() { Commit(); }
    ProgressBatch(const ProgressBatch&) = delete;
    ProgressBatch& operator=(const ProgressBatch&) = delete;

    // Ends the batch now. False when its writes were not saved (the store has said why); an inner batch
    // of a nest always answers true, its outermost batch answers for all of them.
    bool Commit() {
        if (!store_) return committed_;
        committed_ = store_->CommitBatch();
        store_ = nullptr;
        return committed_;
    }

private:
    ProgressStore* store_;
    bool committed_ = false;
};

}  // namespace sp

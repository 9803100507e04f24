// Records of what happened (sounds played, haptic pulses, progression events),
// kept for a reader that collects them now and then: the tests, and the
// automation's dumps. At most kCapacity are kept, the oldest dropping off first,
// and Take hands them over and forgets them, so an hour-long run holds only what
// has not been collected yet.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

namespace sp {

template <class T>
class RecentRecords {
public:
    static constexpr size_t kCapacity = 4096;

    void Add(T record) {
        if (records_.size() == kCapacity) {
            records_.pop_front();
            ++dropped_;
        }
        records_.push_back(std::move(record));
    }
    // Everything kept, oldest first; afterwards nothing is.
    std::vector<T> Take() {
        std::vector<T> taken(std::make_move_iterator(records_.begin()),
                             std::make_move_iterator(records_.end()));
        records_.clear();
        records_.shrink_to_fit();
        return taken;
    }

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const T& operator[](size_t i) const { return records_[i]; }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }
    // Records that fell off the front uncollected.
    unsigned long long dropped() const { return dropped_; }

private:
    std::deque<T> records_;
    unsigned long long dropped_ = 0;
};

}  // namespace sp

// Progression events (start, complete, fail with a name). The recent ones are kept
// in memory for tests and the automation; with a file open each is also appended as
// one JSON line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/RecentRecords.h"

namespace sp {

enum class ProgressionStatus { Start, Complete, Fail };
std::string_view ProgressionStatusName(ProgressionStatus status);  // "start", "complete", "fail"

class Analytics {
public:
    struct Event {
        ProgressionStatus status;
        std::string name;
    };
    Analytics() = default;
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Appends to `path` from now on. Returns false (and keeps recording in memory) if it cannot be opened.
    bool OpenFile(const std::string& path);
    void Progression(ProgressionStatus status, std::string_view name, double gameTime = 0);
    const RecentRecords<Event>& events() const { return events_; }
    std::vector<Event> TakeEvents() { return events_.Take(); }

private:
    RecentRecords<Event> events_;
    std::FILE* file_ = nullptr;
};

}  // namespace sp

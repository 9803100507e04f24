// Progression events (start, complete, fail with a name). Every event is kept in
// memory for tests; with a file open each is also appended as one JSON line.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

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
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    std::FILE* file_ = nullptr;
};

}  // namespace sp

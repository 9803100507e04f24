/*
 * Records progression events in memory and, while a file is open, also appends each one as a line
 * of JSON.
 */
#include "engine/services/Analytics.h"

#include <nlohmann/json.hpp>

namespace sp {

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "start";
}

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

bool Analytics::OpenFile(const std::string& path) {
    // The old file is closed first, so a failed open leaves no file and later events go to memory
    // only.
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "a");
    return file_ != nullptr;
}

void Analytics::Progression(ProgressionStatus status, std::string_view name, double gameTime) {
    // Recorded before the file check, so events() does not depend on a file being open.
    events_.Add({status, std::string(name)});
    if (!file_) return;
    nlohmann::json line = {{"event", "progression"},
                           {"status", ProgressionStatusName(status)},
                           {"name", name},
                           {"time", gameTime}};
    std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), file_);
    // Flushed per event, so a line does not wait in the stream's buffer until the file is closed.
    std::fflush(file_);
}

}  // namespace sp

// The game's log: lines are kept verbatim (rich-text tags included) for tests
// and the automation runner; the console echo strips the tags.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace sp {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static constexpr size_t kKeptLines = 2000;  // older lines drop off, so hours of play stay bounded

    void Info(std::string_view text) { Write(LogLevel::Info, text); }
    void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    void Error(std::string_view text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, std::string_view text);

    const std::deque<LogLine>& lines() const { return lines_; }
    // Lines ever written, including those that dropped off.
    unsigned long long totalWritten() const { return totalWritten_; }
    bool Contains(std::string_view fragment) const;
    size_t Count(std::string_view exact) const;
    void Clear() { lines_.clear(); }

    // Echo to stderr; off by default so tests stay quiet.
    void SetEcho(bool echo) { echo_ = echo; }
    // Echo only lines at or above this level (the game shows warnings and errors).
    void SetEchoFrom(LogLevel level) {
        echo_ = true;
        echoFrom_ = level;
    }

    // "<color=orange><b>x</b> </color>" -> "x "
    static std::string StripTags(std::string_view text);

private:
    std::deque<LogLine> lines_;
    unsigned long long totalWritten_ = 0;
    bool echo_ = false;
    LogLevel echoFrom_ = LogLevel::Info;
};

}  // namespace sp

/*
 * Keeps the newest lines in a bounded queue and can echo them to stderr. Write feeds both,
 * stripping rich-text tags for the echo alone. Contains and Count search the kept text, tags
 * included, so they miss lines that dropped off or were cleared.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace sp {

void Log::Write(LogLevel level, std::string_view text) {
    if (lines_.size() >= kKeptLines) lines_.pop_front();
    lines_.push_back({level, std::string(text)});
    ++totalWritten_;
    if (echo_ && level >= echoFrom_) {
        const char* prefix = level == LogLevel::Error     ? "error: "
                             : level == LogLevel::Warning ? "warning: "
                                                          : "";
        std::string plain = StripTags(text);
        std::fprintf(stderr, "%s%s\n", prefix, plain.c_str());
    }
}

bool Log::Contains(std::string_view fragment) const {
    for (const auto& line : lines_)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

size_t Log::Count(std::string_view exact) const {
    size_t n = 0;
    for (const auto& line : lines_) n += line.text == exact;
    return n;
}

std::string Log::StripTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<') {
            size_t close = text.find('>', i);
            // An unclosed '<' gives an empty tag, which matches nothing below, so the character
            // stays as plain text.
            std::string_view tag =
                close == std::string_view::npos ? std::string_view{} : text.substr(i + 1, close - i - 1);
            // Unlisted tags are kept: "<b>x</b> <y>" becomes "x <y>".
            bool known = tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/color" ||
                         tag.starts_with("color=") || tag == "/size" || tag.starts_with("size=");
            if (known) {
                // The loop's own increment then steps past the '>'.
                i = close;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace sp

// Rich-text markup for UI and world labels: <color=#RRGGBB>, <color=#RRGGBBAA>,
// <color=name> and <b>, nested. Tags that are unknown or have no partner stay in
// the text literally, so a typo shows on screen instead of eating the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace sp {

// A stretch of text drawn in one style.
struct TextRun {
    std::string text;
    glm::vec4 colour{1, 1, 1, 1};  // RGBA 0..1; the base colour where no tag sets one
    bool bold = false;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits `text` into runs, merging neighbours of the same style; empty text gives no runs.
std::vector<TextRun> ParseRichText(std::string_view text, glm::vec4 baseColour = {1, 1, 1, 1});
// The same into `out` (cleared first), reusing its storage.
void ParseRichText(std::string_view text, glm::vec4 baseColour, std::vector<TextRun>& out);
// The text as it reads on screen, markup removed.
std::string PlainText(std::string_view text);

// "#RRGGBB", "#RRGGBBAA" or one of red, green, blue, white, black, yellow, orange
// (any case); nothing for anything else.
std::optional<glm::vec4> ParseColour(std::string_view value);

}  // namespace sp

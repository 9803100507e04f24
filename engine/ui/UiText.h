// A text element of the canvas. The front end draws Runs(), which parses the
// rich-text markup once per change of the text, not once per frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/RichText.h"
#include "engine/ui/UiGraphic.h"

namespace sp {

// clang-format off
enum class TextAlignment : uint8_t {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};
// clang-format on

class UiText : public UiGraphic {
public:
    // Texts let taps through unless told otherwise, so labels never swallow a drag.
    UiText() { raycastTarget = false; }

    std::string text;
    float fontSize = 32;  // reference pixels, > 0
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool richText = true;  // false draws markup literally

    // Styled runs of `text`, tinted by `colour` where no tag sets a colour.
    const std::vector<TextRun>& Runs() const;
    // The text as it reads on screen.
    std::string PlainText() const;

private:
    // Cache key and value of Runs().
    mutable std::string parsedText_;
    mutable glm::vec4 parsedColour_{-1};
    mutable bool parsedRich_ = false;
    mutable bool parsed_ = false;
    mutable std::vector<TextRun> runs_;
};

}  // namespace sp

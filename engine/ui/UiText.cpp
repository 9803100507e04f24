/*
 * Caches the styled runs beside copies of the inputs they came from. Text, colour and richText are
 * public fields with no setter to mark a change, so Runs compares them on each call.
 */
#include "engine/ui/UiText.h"

namespace sp {

const std::vector<TextRun>& UiText::Runs() const {
    if (parsed_ && parsedText_ == text && parsedColour_ == colour && parsedRich_ == richText) return runs_;
    parsedText_ = text;
    parsedColour_ = colour;
    parsedRich_ = richText;
    parsed_ = true;
    if (richText) {
        ParseRichText(text, colour, runs_);
    } else {
        runs_.clear();
        if (!text.empty()) runs_.push_back(TextRun{text, colour, false});
    }
    // This refers to the cache itself, so a call after a change overwrites what earlier callers
    // hold.
    return runs_;
}

std::string UiText::PlainText() const {
    if (!richText) return text;
    std::string plain;
    for (const TextRun& r : Runs()) plain += r.text;
    return plain;
}

}  // namespace sp

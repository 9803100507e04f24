/*
 * Turns markup into styled runs in three passes: find the known tags, pair closing tags with
 * opening ones by index, then emit the text between tags in the style in effect. Tags left without
 * a partner are emitted as ordinary text in the last pass. PlainText goes through the same parser
 * and drops the styles, so both agree on what counts as markup.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace sp {
namespace {

enum class TagKind : uint8_t { Colour, Bold };

struct Tag {
    size_t begin = 0, end = 0;  // the tag's characters, '<' to '>' inclusive-exclusive
    TagKind kind = TagKind::Bold;
    bool closing = false;
    glm::vec4 colour{1};
    int partner = -1;  // index of the matching tag; -1 leaves this one literal
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters for non-ASCII bytes: std::tolower is undefined for negative
               // values other than EOF, and char may be signed.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The inside of "<...>" as a known tag, or false.
bool ReadTag(std::string_view body, Tag& tag) {
    constexpr std::string_view kColourPrefix = "color=";
    if (EqualsIgnoreCase(body, "b") || EqualsIgnoreCase(body, "/b")) {
        tag.kind = TagKind::Bold;
        tag.closing = body[0] == '/';
        return true;
    }
    if (EqualsIgnoreCase(body, "/color")) {
        tag.kind = TagKind::Colour;
        tag.closing = true;
        return true;
    }
    // Strictly longer than the prefix, so a colour tag with no value is not a tag and stays in the
    // text.
    if (body.size() > kColourPrefix.size() &&
        EqualsIgnoreCase(body.substr(0, kColourPrefix.size()), kColourPrefix)) {
        std::string_view value = body.substr(kColourPrefix.size());
        // The length check keeps a single quote character from counting as both the opening and
        // the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        std::optional<glm::vec4> colour = ParseColour(value);
        if (!colour) return false;
        tag.kind = TagKind::Colour;
        tag.closing = false;
        tag.colour = *colour;
        return true;
    }
    return false;
}

void Append(std::vector<TextRun>& out, std::string_view piece, glm::vec4 colour, bool bold) {
    if (piece.empty()) return;
    // Merging hides tags that had no visible effect: "a", an empty bold pair, then "b" gives one
    // run, "ab".
    if (!out.empty() && out.back().colour == colour && out.back().bold == bold) {
        out.back().text.append(piece);
        return;
    }
    out.push_back(TextRun{std::string(piece), colour, bold});
}

}  // namespace

std::optional<glm::vec4> ParseColour(std::string_view value) {
    struct Named {
        std::string_view name;
        glm::vec4 colour;
    };
    static constexpr std::array<Named, 7> kNamed{{
        {"red", {1, 0, 0, 1}},
        {"green", {0, 128 / 255.0f, 0, 1}},
        {"blue", {0, 0, 1, 1}},
        {"white", {1, 1, 1, 1}},
        {"black", {0, 0, 0, 1}},
        {"yellow", {1, 1, 0, 1}},
        {"orange", {1, 165 / 255.0f, 0, 1}},
    }};
    for (const Named& n : kNamed)
        if (EqualsIgnoreCase(value, n.name)) return n.colour;

    if (value.empty() || value[0] != '#' || (value.size() != 7 && value.size() != 9)) return std::nullopt;
    glm::vec4 colour{1, 1, 1, 1};
    // Seven characters give three channels and leave alpha at 1; nine give four.
    for (size_t channel = 0; channel * 2 + 1 < value.size(); ++channel) {
        int hi = HexDigit(value[1 + channel * 2]), lo = HexDigit(value[2 + channel * 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // In "#FF8000" the second channel reads 8 and 0, so 8 * 16 + 0 = 128, and 128 / 255 is
        // about 0.5.
        colour[static_cast<int>(channel)] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return colour;
}

void ParseRichText(std::string_view text, glm::vec4 baseColour, std::vector<TextRun>& out) {
    // This happens before `text` is read, so `text` must not view a string held in `out`.
    out.clear();

    // Tags: every "<...>" whose inside is a known tag. A '<' that opens nothing is text.
    std::vector<Tag> tags;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        size_t close = text.find('>', i + 1);
        // With no '>' ahead, no later '<' can form a tag either.
        if (close == std::string_view::npos) break;
        Tag tag;
        // Only the '<' is passed over, not everything up to '>', so in "<<b>" the second '<' still
        // opens a bold tag.
        if (!ReadTag(text.substr(i + 1, close - i - 1), tag)) continue;
        tag.begin = i;
        tag.end = close + 1;
        tags.push_back(tag);
        i = close;
    }

    // Pairs: a closing tag takes the nearest open tag of its kind; the rest stay literal.
    std::vector<int> open;
    for (int k = 0; k < static_cast<int>(tags.size()); ++k) {
        Tag& tag = tags[static_cast<size_t>(k)];
        if (!tag.closing) {
            open.push_back(k);
            continue;
        }
        // Openers of the other kind are skipped, not discarded, so pairs may overlap. For bold on,
        // red on, "x", bold off, "y", colour off, both pairs match: "x" is bold and red, "y" only
        // red.
        for (size_t s = open.size(); s-- > 0;) {
            Tag& opener = tags[static_cast<size_t>(open[s])];
            if (opener.kind != tag.kind) continue;
            opener.partner = k;
            tag.partner = open[s];
            open.erase(open.begin() + static_cast<std::ptrdiff_t>(s));
            break;
        }
    }

    // Runs: the innermost colour in effect wins; bold holds while any bold pair is open.
    std::vector<int> colours;
    int boldDepth = 0;
    size_t pos = 0;
    auto colour = [&] {
        return colours.empty() ? baseColour : tags[static_cast<size_t>(colours.back())].colour;
    };
    for (int k = 0; k < static_cast<int>(tags.size()); ++k) {
        const Tag& tag = tags[static_cast<size_t>(k)];
        // The text before a tag is emitted first, while the style from before that tag still
        // applies.
        Append(out, text.substr(pos, tag.begin - pos), colour(), boldDepth > 0);
        pos = tag.end;
        // An unpaired tag is written out in the surrounding style and changes neither the colours
        // nor the bold depth.
        if (tag.partner < 0) {
            Append(out, text.substr(tag.begin, tag.end - tag.begin), colour(), boldDepth > 0);
            continue;
        }
        if (tag.kind == TagKind::Bold)
            boldDepth += tag.closing ? -1 : 1;
        else if (!tag.closing)
            colours.push_back(k);
        else
            std::erase(colours, tag.partner);
    }
    // The text after the last tag, or the whole text when there are no tags.
    Append(out, text.substr(pos), colour(), boldDepth > 0);
}

std::vector<TextRun> ParseRichText(std::string_view text, glm::vec4 baseColour) {
    std::vector<TextRun> runs;
    ParseRichText(text, baseColour, runs);
    return runs;
}

std::string PlainText(std::string_view text) {
    std::vector<TextRun> runs;
    // The base colour has no effect on the result, since only the text of the runs is kept.
    ParseRichText(text, {1, 1, 1, 1}, runs);
    std::string plain;
    for (const TextRun& r : runs) plain += r.text;
    return plain;
}

}  // namespace sp

// Rich-text parsing: colours by hex and by name, bold, nesting, and markup that
// is unknown or unbalanced, which must show literally and never break the text.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/RichText.h"
#include "engine/ui/UiText.h"

namespace sp {

// Failure messages show runs readably.
void PrintTo(const TextRun& r, std::ostream* os) {
    *os << "{\"" << r.text << "\" (" << r.colour.x << "," << r.colour.y << "," << r.colour.z << ","
        << r.colour.w << ")" << (r.bold ? " bold" : "") << "}";
}

namespace {

constexpr glm::vec4 kWhite{1, 1, 1, 1};
constexpr glm::vec4 kRed{1, 0, 0, 1};
constexpr glm::vec4 kBlue{0, 0, 1, 1};
// Colour channels are fractions of 255, so the green is 165 / 255.0f, about 0.647. It stays a
// division because a rounded literal could differ from a parsed byte in the last bits.
constexpr glm::vec4 kOrange{1, 165 / 255.0f, 0, 1};

// One row of the table below. `what` serves twice, as the failure message and as the source of the
// test's name, so it must stay unique even after punctuation and spaces become underscores.
struct ParseCase {
    const char* what;
    const char* text;
    std::vector<TextRun> expect;
};

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

// Compares the whole list at once, so the number of runs, their order and where they split matter
// as much as the text. No base colour is passed, so the white in the table is the parser's
// default.
TEST_P(RichTextParse, GivesTheRuns) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(ParseRichText(c.text), c.expect) << c.what;
}

// Three rows pin the less obvious rules. In "crossed pairs" the </b> ends only the bold, so y
// stays red until </color>. In "one of two opens unclosed" the inner <b> takes the only close,
// which leaves the outer one as literal text ahead of a bold x. In "empty pair merges neighbours"
// a and b share a style, so they must come back as the single run "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        ParseCase{"empty", "", {}}, ParseCase{"plain", "Coins: 25", {{"Coins: 25", kWhite, false}}},
        ParseCase{"hex colour",
                  "<color=#FF0000>hot</color> cold",
                  {{"hot", kRed, false}, {" cold", kWhite, false}}},
        ParseCase{"hex with alpha", "<color=#0000ff80>x</color>", {{"x", {0, 0, 1, 128 / 255.0f}, false}}},
        ParseCase{"quoted hex", "<color=\"#0000FF\">x</color>", {{"x", kBlue, false}}},
        ParseCase{"named colour", "<color=orange>+5</color>", {{"+5", kOrange, false}}},
        ParseCase{"tag names ignore case",
                  "<COLOR=Red>x</Color><B>y</b>",
                  {{"x", kRed, false}, {"y", kWhite, true}}},
        ParseCase{"bold", "<b>MAX</b> level", {{"MAX", kWhite, true}, {" level", kWhite, false}}},
        ParseCase{"nested colours",
                  "<color=red>a<color=blue>b</color>c</color>",
                  {{"a", kRed, false}, {"b", kBlue, false}, {"c", kRed, false}}},
        ParseCase{
            "bold inside colour", "<color=red><b>x</b>y</color>", {{"x", kRed, true}, {"y", kRed, false}}},
        ParseCase{"crossed pairs", "<b><color=red>x</b>y</color>", {{"x", kRed, true}, {"y", kRed, false}}},
        ParseCase{"close without open", "a</b>", {{"a</b>", kWhite, false}}},
        ParseCase{"open without close", "<b>a", {{"<b>a", kWhite, false}}},
        ParseCase{"one of two opens unclosed", "<b><b>x</b>", {{"<b>", kWhite, false}, {"x", kWhite, true}}},
        ParseCase{"unknown tag", "<i>x</i>", {{"<i>x</i>", kWhite, false}}},
        ParseCase{"bad colour value", "<color=#12>x</color>", {{"<color=#12>x</color>", kWhite, false}}},
        ParseCase{"unknown colour name", "<color=teal>x</color>", {{"<color=teal>x</color>", kWhite, false}}},
        ParseCase{"comparison signs", "1 < 2 > 0", {{"1 < 2 > 0", kWhite, false}}},
        ParseCase{"unterminated tag", "a <b", {{"a <b", kWhite, false}}},
        ParseCase{"empty pair merges neighbours", "a<b></b>b", {{"ab", kWhite, false}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "hex
        // with alpha" becomes "hex_with_alpha".
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

// The second argument replaces white as the colour outside any tag, while a colour tag still
// overrides it for its own span.
TEST(RichText, UntaggedTextTakesTheBaseColour) {
    glm::vec4 grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(ParseRichText("a<color=red>b</color>", grey),
              (std::vector<TextRun>{{"a", grey, false}, {"b", kRed, false}}));
}

TEST(RichText, PlainTextDropsOnlyRealMarkup) {
    // The space sits between </b> and </color>, so it is text and survives when both pairs are
    // stripped.
    EXPECT_EQ(PlainText("<color=orange><b>x</b> </color>"), "x ");
    EXPECT_EQ(PlainText("<i>x</i> <b>y"), "<i>x</i> <b>y");
}

TEST(RichText, ColourValues) {
    // Each pair of hex digits is one channel: 80 is 128 of 255, FF is 1, 00 is 0. With no fourth
    // pair the alpha is 1.
    EXPECT_EQ(ParseColour("#80FF00"), glm::vec4(128 / 255.0f, 1, 0, 1));
    EXPECT_EQ(ParseColour("yellow"), glm::vec4(1, 1, 0, 1));
    // Six digits long but G is not a hex digit; the next check has valid digits but too few, as
    // the three-digit short form is not accepted.
    EXPECT_FALSE(ParseColour("#GG0000"));
    EXPECT_FALSE(ParseColour("#FFF"));
    EXPECT_FALSE(ParseColour(""));
}

// The fields are assigned directly with no call to announce the change, so Runs() itself has to
// give runs that match the current text each time it is read.
TEST(RichText, UiTextRunsFollowEditsToTheText) {
    Engine engine;
    UiText* text = engine.scene().CreateObject("label")->AddComponent<UiText>();
    text->text = "<b>1</b>";
    // Asserted rather than expected, because the next line indexes the first run.
    ASSERT_EQ(text->Runs().size(), 1u);
    EXPECT_TRUE(text->Runs()[0].bold);
    text->text = "<color=red>2</color>";
    EXPECT_EQ(text->Runs(), (std::vector<TextRun>{{"2", kRed, false}}));
    text->colour = {0, 1, 0, 1};
    text->text = "3";
    EXPECT_EQ(text->Runs(), (std::vector<TextRun>{{"3", {0, 1, 0, 1}, false}}))
        << "untagged text takes the colour";
    // With rich text off the tags are ordinary characters, so even a well-formed pair stays in the
    // plain text.
    text->richText = false;
    text->text = "<b>4</b>";
    EXPECT_EQ(text->PlainText(), "<b>4</b>");
}

}  // namespace
}  // namespace sp

// Every key of the progress store, in one place. Per-area and per-sport keys are
// the literal immediately followed by the number in decimal ("takedMoney3").
#pragma once

#include <string>
#include <string_view>

namespace sp::game::keys {

inline constexpr std::string_view kLevel = "Level";
inline constexpr std::string_view kXPos = "xPos";
inline constexpr std::string_view kZPos = "zPos";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kMoney = "Money";
inline constexpr std::string_view kTrophy = "Trophy";
inline constexpr std::string_view kTutorialProgress = "tutorialProgress";
inline constexpr std::string_view kTutorialStep = "TutorialStep";

// Per area (platform number).
inline constexpr std::string_view kTakedMoney = "takedMoney";
inline constexpr std::string_view kComplate = "Complate";
inline constexpr std::string_view kAiCount = "AiCount";
inline constexpr std::string_view kAiPrice = "aiPrice";
inline constexpr std::string_view kDelayCount = "delayCount";
inline constexpr std::string_view kDelayPrice = "delayPrice";
inline constexpr std::string_view kBallSpawnDelay = "BallSpawnDelay";
// Money piles set out at the area's shop and not yet collected, 0 to the shop's pile count; written with
// "Trophy" at each trade and with "Money" at each pickup. Saves from before it have none: no pile waits.
inline constexpr std::string_view kPileCount = "pileCount";

// Per sport (upgrade center index 1..4).
inline constexpr std::string_view kStackCount = "stackCount";
inline constexpr std::string_view kStackPrice = "stackPrice";

inline std::string Numbered(std::string_view literal, int number) {
    return std::string(literal) + std::to_string(number);
}

}  // namespace sp::game::keys

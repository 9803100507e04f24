// The sportpark command line, GNU style: --name=value or --name value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sp {

struct Options {
    // A frame step shorter than kMinDt makes `wait` run billions of frames; longer than
    // kMaxDt, and the physics steps through walls.
    static constexpr float kMinDt = 1e-4f;
    static constexpr float kMaxDt = 0.1f;
    static constexpr int kMaxMinutes = 6000;  // a hundred hours: longer than any soak

    bool help = false;
    bool version = false;
    bool headless = false;
    bool fullscreen = false;
    bool resetProgress = false;
    bool yes = false;  // answers the --reset-progress question
    bool frameStats = false;
    bool demoScene = false;   // developer option: the front end's demo scene instead of the game
    bool bot = false;         // the economy bot plays headless
    int minutes = 30;         // the bot's minutes of play from its first tap, 1 .. kMaxMinutes
    std::string report;       // the bot's JSON lines, one per simulated second
    std::string script;       // scenario file for the automation runner
    std::string screenshot;   // PNG written after the scenario (window mode)
    std::string dataDir;      // empty: the XDG data directory
    std::string scene;        // empty: the shipped content
    float dt = 1.0f / 60.0f;  // headless seconds per frame, kMinDt .. kMaxDt
    int screenWidth = 1280;   // the window's size, and the headless pointer space, pixels
    int screenHeight = 720;
    std::optional<uint32_t> seed;
};

// Returns an error message, or nothing when the arguments parse.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, Options& out);
const char* UsageText();

}  // namespace sp

/*
 * Turns the program's arguments into an Options value and reports the first problem as a message
 * for the user. ParseCommandLine goes through the arguments once, left to right, splitting off an
 * inline value, then setting a switch or checking and storing a value. Clashes between options are
 * tested after that pass, so the order in which they were typed does not matter. Results are
 * stored as they are read: the caller supplies an Options holding the defaults, and after an error
 * it may be partly filled.
 */
#include "app/CommandLine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace sp {

const char* UsageText() {
    return "Usage: sportpark [OPTION]...\n"
           "Sport Park: run, collect balls, shoot, and grow your sports park.\n"
           "\n"
           "  -h, --help             show this help and exit\n"
           "      --version          show the version and exit\n"
           "      --fullscreen       start in fullscreen (F11 or Alt+Enter toggles)\n"
           "      --data-dir=DIR     keep progress in DIR (default: $XDG_DATA_HOME/sportpark)\n"
           "      --seed=N           fix the random numbers\n"
           "      --reset-progress   delete saved progress (asks first; --yes skips the question)\n"
           "      --yes              answer yes to --reset-progress\n"
           "\n"
           "Automation:\n"
           "      --headless         run without a window, one frame per fixed step\n"
           "      --script=FILE      run the scenario in FILE (see README.md)\n"
           "      --dt=S             seconds per scenario frame, 0.0001 to 0.1 (default 1/60)\n"
           "      --screen=WxH       window size, and the pointer space of scenarios (default 1280x720)\n"
           "      --scene=FILE       load other scene data\n"
           "      --screenshot=FILE  write the last frame of the scenario to FILE (PNG; not with "
           "--headless)\n"
           "      --frame-stats      print frame-time statistics at exit\n"
           "      --bot              let the economy bot play headless, then print its table\n"
           "      --minutes=N        the bot's minutes of play (default 30)\n"
           "      --report=FILE      write the bot's run to FILE, one JSON line a second\n"
           "\n"
           "Developer:\n"
           "      --demo-scene       show the front end's built-in demo scene instead of the game\n"
           "\n"
           "Exit status: 0 on success; 1 when no window opens or a reset is declined;\n"
           "2 on bad arguments, a bad scenario or bad scene data.\n";
}

// An option given twice keeps the later value, so --seed=1 --seed=2 leaves 2. A switch can only be
// turned on.
std::optional<std::string> ParseCommandLine(int argc, const char* const* argv, Options& out) {
    bool minutesGiven = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        std::string_view name = arg, value;
        bool hasValue = false;
        if (arg.starts_with("--")) {
            // Splits at the first equals sign, so a value may contain more of them: --data-dir=a=b
            // gives "a=b".
            if (size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
                hasValue = true;
            }
        } else if (arg != "-h") {
            return "unexpected argument '" + std::string(arg) + "'";
        }
        // An inline value wins; otherwise the next argument is consumed, and advancing i keeps the
        // loop from reading it as an option. It is taken whatever it looks like: --script --bot
        // names a file called "--bot".
        auto takeValue = [&]() -> std::optional<std::string> {
            if (hasValue) return std::string(value);
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        // Refuses an inline value, so --bot=1 is an error and not a quiet yes. The message travels
        // through error to the check at the end of the loop body.
        auto flag = [&](bool& target) -> std::optional<std::string> {
            if (hasValue) return "option '" + std::string(name) + "' takes no value";
            target = true;
            return std::nullopt;
        };
        std::optional<std::string> error;
        if (name == "--help" || name == "-h") {
            error = flag(out.help);
        } else if (name == "--version") {
            error = flag(out.version);
        } else if (name == "--headless") {
            error = flag(out.headless);
        } else if (name == "--fullscreen") {
            error = flag(out.fullscreen);
        } else if (name == "--reset-progress") {
            error = flag(out.resetProgress);
        } else if (name == "--yes") {
            error = flag(out.yes);
        } else if (name == "--frame-stats") {
            error = flag(out.frameStats);
        } else if (name == "--demo-scene") {
            error = flag(out.demoScene);
        } else if (name == "--bot") {
            error = flag(out.bot);
        } else if (name == "--script" || name == "--screenshot" || name == "--data-dir" ||
                   name == "--scene" || name == "--dt" || name == "--screen" || name == "--seed" ||
                   name == "--minutes" || name == "--report") {
            auto v = takeValue();
            // Catches both a missing value at the end of the line and an empty one, as in
            // --script=. The number parsers below therefore start with at least one character.
            if (!v || v->empty()) return "option '" + std::string(name) + "' needs a value";
            if (name == "--script") out.script = *v;
            if (name == "--screenshot") out.screenshot = *v;
            if (name == "--data-dir") out.dataDir = *v;
            if (name == "--scene") out.scene = *v;
            if (name == "--report") out.report = *v;
            if (name == "--minutes") {
                char* end = nullptr;
                long minutes = std::strtol(v->c_str(), &end, 10);
                // A character left at end means the text was not all number, as in "30m". A number
                // too large for long comes back as its limit and fails the range check.
                if (*end || minutes < 1 || minutes > Options::kMaxMinutes)
                    return "--minutes needs a whole number from 1 to " +
                           std::to_string(Options::kMaxMinutes) + ", not '" + *v + "'";
                out.minutes = static_cast<int>(minutes);
                // Needed because 30 typed by the user looks the same as the default, and --minutes
                // without --bot must be refused either way.
                minutesGiven = true;
            }
            if (name == "--dt") {
                char* end = nullptr;
                float dt = std::strtof(v->c_str(), &end);
                // The finiteness test is needed for "nan", which strtof accepts and which would
                // pass both range comparisons, as they are false for it.
                if (*end || !std::isfinite(dt) || dt < Options::kMinDt || dt > Options::kMaxDt)
                    return "--dt needs seconds from 0.0001 to 0.1, not '" + *v + "'";
                out.dt = dt;
            }
            if (name == "--screen") {
                int w = 0, h = 0;
                char tail = 0;
                // The extra %c detects trailing text: "1280x720" fills two fields, "1280x720p"
                // fills three and "1280" only one, so exactly two is required.
                if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &tail) != 2 || w < 16 || h < 16 || w > 16384 ||
                    h > 16384)
                    return "--screen needs WIDTHxHEIGHT in pixels, not '" + *v + "'";
                out.screenWidth = w;
                out.screenHeight = h;
            }
            if (name == "--seed") {
                char* end = nullptr;
                unsigned long long seed = std::strtoull(v->c_str(), &end, 10);
                // The sign is tested on the text because strtoull accepts a minus and wraps the
                // number: -18446744073709551615 would arrive as 1. A number too large for the type
                // comes back as its maximum, above the limit here.
                if (*end || v->front() == '-' || seed > 0xffffffffull)
                    return "--seed needs a whole number from 0 to 4294967295, not '" + *v + "'";
                out.seed = static_cast<uint32_t>(seed);
            }
        } else {
            return "unknown option '" + std::string(name) + "'";
        }
        if (error) return error;
    }
    // Headless runs draw nothing, so there would be no frame to write.
    if (out.headless && !out.screenshot.empty())
        return "--screenshot draws in the window and cannot be used with --headless";
    // The demo scene is the front end's own picture: there is nothing of it to run without a window.
    if (out.headless && out.demoScene)
        return "--demo-scene shows the window and cannot be used with --headless";
    // The bot is its own player: it takes no scenario and draws nothing.
    if (out.bot && (!out.script.empty() || !out.screenshot.empty()))
        return "--bot plays by itself and cannot be used with --script or --screenshot";
    // Tested last, since --bot may follow the options that depend on it.
    if (!out.bot && (minutesGiven || !out.report.empty())) return "--minutes and --report need --bot";
    return std::nullopt;
}

}  // namespace sp

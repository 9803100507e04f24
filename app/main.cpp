// sportpark: the game's executable. Parses the command line, builds the game,
// then runs it headless (automation) or in a window.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/BotLedger.h"
#include "app/CommandLine.h"
#include "app/EconomyBot.h"
#include "app/GameBoot.h"
#include "app/GameHost.h"
#include "app/ScenarioRunner.h"
#include "app/frontend/DemoScene.h"
#include "app/frontend/FrontEnd.h"
#include "engine/services/Paths.h"

namespace {

constexpr const char* kVersion = "sportpark 0.1.0";
// Used when no seed is given; an explicit seed of 0 is kept. This default reaches the bot and its
// table only, as the game is booted with the seed option exactly as given.
constexpr uint32_t kDefaultBotSeed = 1;
// Applies only until the bot's first tap; after that, the asked minutes of play decide when the
// run ends.
constexpr double kStartScreenPatience = 30;  // seconds the bot waits for the start screen

// Reads a scenario file; on failure prints why and returns false. A folder opens
// like an empty file, so only a regular file will do.
bool ReadScenario(const std::string& path, std::string& text) {
    std::error_code ec;
    // The error_code overloads return false on a filesystem error instead of throwing, so a bad
    // path ends in a message and not an uncaught exception.
    if (!std::filesystem::is_regular_file(path, ec)) {
        const char* why = std::filesystem::is_directory(path, ec) ? "it is a folder"
                          : std::filesystem::exists(path, ec)     ? "it is not a regular file"
                                                                  : "there is no such file";
        std::fprintf(stderr, "sportpark: cannot read scenario '%s': %s\n", path.c_str(), why);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    if (in) all << in.rdbuf();
    // Tests the input stream and not `all`: copying an empty file sets the failbit on the output
    // stream, yet an empty scenario still counts as read.
    if (!in || in.bad()) {
        std::fprintf(stderr, "sportpark: cannot read scenario '%s'\n", path.c_str());
        return false;
    }
    text = all.str();
    return true;
}

// Asks on a terminal; without one (or with --yes) the answer must come from --yes.
bool ConfirmReset(const sp::Options& options, const std::string& dataDir) {
    // Comes before the terminal check, so --yes also works from a pipe or a job with no terminal.
    if (options.yes) return true;
    if (!isatty(STDIN_FILENO)) {
        std::fprintf(stderr, "sportpark: --reset-progress needs --yes when not run from a terminal\n");
        return false;
    }
    std::fprintf(stderr, "Delete all saved progress in %s? [y/N] ", dataDir.c_str());
    std::string answer;
    // A bare Enter or end of input leaves the answer empty, which counts as no.
    std::getline(std::cin, answer);
    return answer == "y" || answer == "Y" || answer == "yes";
}

// Returns 0 when the scenario ran to its end and 2 when it could not be read, parsed or run. Dumps
// go to stdout and errors to stderr, so the output can be piped.
int RunHeadless(sp::Game& game, const sp::Options& options) {
    sp::Engine& engine = game.engine();
    sp::GameHost host(engine, [&game] { game.Reload(); });
    sp::ScenarioRunner runner(engine, host, options.dt, options.screenWidth, options.screenHeight);
    std::string text, name = options.script.empty() ? "(built-in)" : options.script;
    if (options.script.empty()) {
        // No scenario: a short run of the idle start screen, then a state dump.
        text = "wait 1\ndump\nquit\n";
    } else if (!ReadScenario(options.script, text)) {
        return 2;
    }
    std::vector<sp::ScenarioCommand> commands;
    std::string error;
    // The whole text is parsed before the first command runs, so a mistake on the last line stops
    // the scenario before it starts.
    if (!runner.Parse(text, name, commands, error) || !runner.Run(commands, name, std::cout, error)) {
        std::fprintf(stderr, "sportpark: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

// The economy bot plays headless for the asked minutes of play from its first tap, writing the
// report as it goes, then prints its table.
int RunBot(sp::Game& game, const sp::Options& options) {
    sp::Engine& engine = game.engine();
    // No window exists here to supply a size, so it is set before the bot's first act.
    engine.input().screenSize = {static_cast<float>(options.screenWidth),
                                 static_cast<float>(options.screenHeight)};
    std::ofstream report;
    if (!options.report.empty()) {
        // Opened before play begins, so an unwritable path fails at once and not after a long run.
        // Any earlier report at that path is emptied.
        report.open(options.report, std::ios::trunc);
        if (!report) {
            std::fprintf(stderr, "sportpark: cannot write the report '%s'\n", options.report.c_str());
            return 2;
        }
    }
    uint32_t seed = options.seed.value_or(kDefaultBotSeed);
    sp::EconomyBot bot(engine, seed, options.dt);
    sp::BotLedger ledger(engine);
    const double playSeconds = options.minutes * 60.0;
    for (;;) {
        // The bot acts before the frame is stepped, so that same frame can respond to its input.
        bot.Act();
        engine.Frame(options.dt);
        if (auto tap = bot.firstTap()) {
            // Play time counts from the first tap, not from boot. With 2 minutes asked and a tap
            // at 3 s, the loop ends at the first frame where the clock reaches 123 s, and that
            // frame is still observed.
            double t = bot.clock() - *tap;
            ledger.Observe(t, report.is_open() ? &report : nullptr);
            if (t >= playSeconds) break;
        } else if (bot.clock() > kStartScreenPatience) {
            std::fprintf(stderr, "sportpark: the bot found no play button to tap\n");
            return 1;
        }
    }
    engine.ApplicationQuit();
    report.close();
    ledger.PrintTable(stdout, options.minutes, seed);
    return 0;
}

// A bot run without --data-dir plays in a fresh folder of its own, never in the person's save.
struct ScratchDir {
    std::string path;
    // mkdtemp fills in the X's in place and creates the folder. On failure the path stays empty,
    // which the caller must check and which makes the destructor do nothing.
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sportpark-bot-XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
};

// In a window: real time, or the scenario drawn frame by frame (then the screenshot).
int RunWindowed(sp::Engine& engine, sp::ScenarioHost& host, const sp::Options& options,
                const std::function<void()>& reloadScene = {}) {
    // Returns 1 when the window cannot open or the screenshot cannot be written, and 2 for a
    // scenario that cannot be read, parsed or run.
    sp::FrontEndOptions frontEndOptions{options.fullscreen, options.frameStats, options.screenshot,
                                        options.screenWidth, options.screenHeight};
    std::string error;
    auto frontEnd = sp::FrontEnd::Open(frontEndOptions, error);
    if (!frontEnd) {
        std::fprintf(stderr, "sportpark: %s (try --headless)\n", error.c_str());
        return 1;
    }
    frontEnd->Attach(engine);
    // Without a scenario the interactive loop takes over and its result is the exit code; the
    // steps below serve scenario runs only.
    if (options.script.empty()) return frontEnd->RunInteractive(engine, reloadScene);
    std::string text;
    if (!ReadScenario(options.script, text)) return 2;
    sp::ScenarioRunner runner(engine, host, options.dt, options.screenWidth, options.screenHeight);
    // Runs after each scenario frame to draw it and poll the window; it borrows frontEnd, which
    // outlives the runner.
    runner.afterFrame = [&] { return frontEnd->DrawAndPoll(engine); };
    std::vector<sp::ScenarioCommand> commands;
    if (!runner.Parse(text, options.script, commands, error) ||
        !runner.Run(commands, options.script, std::cout, error)) {
        std::fprintf(stderr, "sportpark: %s\n", error.c_str());
        return 2;
    }
    if (!options.screenshot.empty() && !frontEnd->WriteScreenshot(options.screenshot, error)) {
        std::fprintf(stderr, "sportpark: %s\n", error.c_str());
        return 1;
    }
    if (options.frameStats) frontEnd->PrintFrameStats(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sp::Options options;
    if (auto error = sp::ParseCommandLine(argc, argv, options)) {
        std::fprintf(stderr, "sportpark: %s\nTry 'sportpark --help' for more information.\n", error->c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(sp::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts(kVersion);
        return 0;
    }
    // Done before anything boots, so a game started by the same command finds the progress already
    // deleted.
    if (options.resetProgress) {
        std::string dir = sp::DataDirectory(sp::kAppName, options.dataDir);
        if (!ConfirmReset(options, dir)) return 1;
        if (!sp::DeleteProgress(dir)) {
            std::fprintf(stderr, "sportpark: could not delete the progress in %s\n", dir.c_str());
            return 1;
        }
        std::fprintf(stderr, "Progress deleted.\n");
        // A reset on its own ends here; with --headless or a scenario the run goes on from the
        // emptied save.
        if (!options.headless && options.script.empty()) return 0;
    }

    if (options.demoScene) {
        sp::Engine engine;
        // Seeded before the scene is built, so random draws made while building follow the seed
        // too.
        if (options.seed) engine.random().Seed(*options.seed);
        sp::BuildDemoScene(engine);
        sp::GameHost host(engine);
        return RunWindowed(engine, host, options);
    }

    // Declared before the game so that it is destroyed after it: the folder is removed only once
    // the game is gone.
    std::optional<ScratchDir> scratch;
    if (options.bot && options.dataDir.empty()) {
        scratch.emplace();
        if (scratch->path.empty()) {
            std::fprintf(stderr, "sportpark: cannot make a folder for the bot's save\n");
            return 1;
        }
    }
    sp::BootOptions boot;
    boot.dataDir = scratch ? scratch->path : options.dataDir;
    boot.scenePath = options.scene;
    boot.seed = options.seed;
    auto game = sp::Game::Boot(boot);
    // Tested before headless, so a bot run never opens a window, whether or not --headless is
    // given.
    if (options.bot) return RunBot(*game, options);
    if (options.headless) return RunHeadless(*game, options);
    // Shared by the scenario host and the interactive loop. It refers to the local `game`, which
    // outlives both.
    auto reload = [&game] { game->Reload(); };
    sp::GameHost host(game->engine(), reload);
    return RunWindowed(game->engine(), host, options, reload);
}

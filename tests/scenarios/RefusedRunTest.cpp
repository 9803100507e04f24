// Runs of `sportpark` that must be refused: status 2 (1 without a display) and one short message on
// stderr saying what was wrong, before or instead of running anything.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Rows of a table become real runs of the game binary through the shell, judged by wait status and
// by what reaches stderr. Runs() supplies the rows, Replace() puts temporary paths into both the
// arguments and the expected text, and RunForStderr() runs the command and collects its output.
// The fixture creates the folder before a row and deletes it afterwards, so one row's files do not
// reach the next. The test at the end uses the same helper, with a folder of its own, to start the
// game without a display.
struct RefusedRun {
    const char* name;
    std::string args;    // after the binary; SCRIPT and DIR stand for the run's files
    std::string script;  // written to SCRIPT
    std::string error;   // a part of stderr
};
// gtest picks this overload by the argument's type when it prints a parameter, so a failure shows
// the row's name and not the struct's bytes.
void PrintTo(const RefusedRun& r, std::ostream* os) {
    *os << r.name;
}

// A row needs `error` to appear somewhere in stderr, so it can be just the telling part of the
// message. HugeLine sends 10 << 20 = 10485760 x's and expects the echo cut to 80 characters, 'jump
// ' plus 75 x's, and then three dots.
std::vector<RefusedRun> Runs() {
    const std::string headless = "--headless --data-dir DIR/data --script SCRIPT";
    return {
        {"ScriptIsAFolder", "--headless --data-dir DIR/data --script DIR", "",
         "cannot read scenario 'DIR': it is a folder"},
        {"MissingScript", "--headless --data-dir DIR/data --script DIR/nope.txt", "",
         "cannot read scenario 'DIR/nope.txt': there is no such file"},
        {"TinyStep", headless + " --dt=1e-30", "wait 1\n", "--dt needs seconds from 0.0001 to 0.1"},
        {"ScreenshotWithoutAWindow", headless + " --screenshot DIR/shot.png", "dump\n",
         "--screenshot draws in the window and cannot be used with --headless"},
        {"TeleportPastTheFloatRange", headless, "frames 1\nteleport 1e308 1e308\ngoto spawner 0\nquit\n",
         "SCRIPT:2: teleport needs world X and Z: 'teleport 1e308 1e308'"},
        {"TeleportOffTheGround", headless, "frames 1\ntap play\nteleport 5000 0\nquit\n",
         "SCRIPT:3: that point is outside the world"},
        {"HugeLine", headless, "frames 1\njump " + std::string(10 << 20, 'x') + "\n",
         "SCRIPT:2: unknown command 'jump': 'jump " + std::string(75, 'x') + "...'"},
        {"AxisWithAnUnknownName", headless, "frames 1\naxis Sideways 1\n",
         "SCRIPT:2: axis needs Horizontal or Vertical and a value from -1 to 1: 'axis Sideways 1'"},
        {"AxisPastFull", headless, "axis Horizontal 1.5\n",
         "SCRIPT:1: axis needs Horizontal or Vertical and a value from -1 to 1: 'axis Horizontal 1.5'"},
        {"ProgressFolderOutsideTheDataDirectory", "--headless --data-dir DIR/data --scene DIR/folder.json",
         "", "folder.json: /values/progressFolder: expected a folder name of letters, digits, '-' and '_'"},
        {"MinutesWithoutTheBot", "--headless --data-dir DIR/data --minutes=5", "",
         "--minutes and --report need --bot"},
        {"BotWithAScript", "--bot --data-dir DIR/data --script SCRIPT", "dump\n",
         "--bot plays by itself and cannot be used with --script"},
        {"BotForNoTime", "--bot --data-dir DIR/data --minutes=0", "",
         "--minutes needs a whole number from 1 to 6000"},
        {"BadContentRule", "--headless --data-dir DIR/data --scene DIR/scene.json", "",
         "scene.json: /templates/Scene/components/0/particleCount: expected an integer from 0 to 256, found "
         "1000000"},
    };
}

// The search resumes after the text just put in, so a replacement that contains `from` is not
// replaced again. With DIR becoming /tmp/sp-refused-42, 'DIR/data' changes at 0 and the search
// goes on at 18.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Runs a shell command that sends stderr to the pipe; its wait status goes to `status`.
std::string RunForStderr(const std::string& command, int& status) {
    // Callers end the command with `2>&1 >/dev/null`, in that order: stderr is pointed at the pipe
    // first, and only then is stdout moved away. Swapped, both would go to /dev/null.
    std::string err;
    FILE* pipe = popen(command.c_str(), "r");
    // `status` is left as the caller set it. Both callers start with -1, which WIFEXITED does not
    // accept as a normal exit, so their assertion fails and prints this text.
    if (!pipe) return "popen failed";
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) err.append(buffer, n);
    status = pclose(pipe);
    return err;
}

class RefusedRunTest : public ::testing::TestWithParam<RefusedRun> {
protected:
    fs::path dir = fs::temp_directory_path() / ("sp-refused-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_P(RefusedRunTest, ExitsWithStatusTwoAndAShortMessage) {
    const RefusedRun& run = GetParam();
    const std::string script = (dir / "s.txt").string();
    // The temporary stream closes at the end of the statement, so the script is written out before
    // the command starts.
    std::ofstream(script, std::ios::binary) << run.script;
    std::ofstream(dir / "scene.json") << R"({ "templates": { "Scene": { "components": [
        { "type": "LevelManager", "levelPrefabList": [], "particleCount": 1000000 } ] } } })";
    std::ofstream(dir / "folder.json") << R"({ "values": { "progressFolder": "../park" },
        "templates": { "Scene": {} } })";
    // Used for the expected message as well as the arguments, because the game's errors name the
    // real paths.
    auto fill = [&](const std::string& text) {
        return Replace(Replace(text, "SCRIPT", script), "DIR", dir.string());
    };
    // Only stderr comes back; stdout (the dumps) is dropped.
    std::string command = std::string(SP_GAME_BINARY) + " " + fill(run.args) + " 2>&1 >/dev/null";
    int status = -1;
    std::string err = RunForStderr(command, status);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 2) << err;
    EXPECT_NE(err.find(fill(run.error)), std::string::npos) << err;
    EXPECT_LT(err.size(), 400u) << "one short message";
    // The row that asks for a screenshot must be refused before any picture is written.
    EXPECT_FALSE(fs::exists(dir / "shot.png"));
}

INSTANTIATE_TEST_SUITE_P(Refused, RefusedRunTest, ::testing::ValuesIn(Runs()),
                         [](const ::testing::TestParamInfo<RefusedRun>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

// Without any display the windowed game must not run unseen (SDL's offscreen driver would
// let it): status 1 and one line pointing at --headless, and nothing else on stderr.
TEST(NoDisplayTest, TheWindowedGameExitsWithOneLineSuggestingHeadless) {
    fs::path dir = fs::temp_directory_path() / ("sp-nodisplay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A guard so a game that does run is stopped rather than hanging the test.
    std::string command = "timeout 120 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                          std::string(SP_GAME_BINARY) + " --data-dir " + (dir / "data").string() +
                          " 2>&1 >/dev/null";
    // `timeout` passes on the game's own exit status, but gives 124 when it had to stop the game,
    // which then fails the check for 1.
    int status = -1;
    std::string err = RunForStderr(command, status);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_NE(err.find("--headless"), std::string::npos) << err;
    // Needed before the next check: for an empty string, find gives npos and size() - 1 wraps
    // round to the same value, so the comparison would hold.
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.find('\n'), err.size() - 1) << "one line: " << err;
}

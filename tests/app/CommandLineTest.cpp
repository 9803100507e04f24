// The command line and the scenario parser: what is accepted, and that every
// refusal names what was wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "app/CommandLine.h"
#include "app/ScenarioRunner.h"
#include "engine/core/Engine.h"

namespace sp {
namespace {

// Puts a program name in front, as in a real argv, so the tests list only the arguments proper.
// The result is the parser's error text, or nothing when the arguments were accepted.
std::optional<std::string> Parse(std::vector<const char*> args, Options& out) {
    args.insert(args.begin(), "sportpark");
    return ParseCommandLine(static_cast<int>(args.size()), args.data(), out);
}

// Mixes both spellings in one call, a value as the next argument and a value after '=', so a value
// taken from the wrong argument shows up in one of the field checks.
TEST(CommandLineTest, AcceptsBothValueSpellings) {
    Options o;
    EXPECT_FALSE(Parse(
        {"--headless", "--script", "a.txt", "--dt=0.02", "--screen=800x600", "--seed", "7", "--data-dir=/d"},
        o));
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "a.txt");
    EXPECT_FLOAT_EQ(o.dt, 0.02f);
    EXPECT_EQ(o.screenWidth, 800);
    EXPECT_EQ(o.screenHeight, 600);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, "/d");
}

TEST(CommandLineTest, RefusesBadArgumentsWithAReason) {
    // Each row is a complete argument list: unknown names, a stray word, a missing value, a value
    // on a plain flag, malformed or out-of-range numbers, and options that are refused together
    // with --headless.
    const std::vector<std::vector<const char*>> bad = {
        {"--bogus"},
        {"stray"},
        {"--dt=0"},
        {"--dt=1"},
        {"--dt=abc"},
        {"--screen=12"},
        {"--screen=10x10"},
        {"--seed=-1"},
        {"--seed=99999999999"},
        {"--script"},
        {"--help=yes"},
        {"--dt=1e-30"},
        {"--dt=1e-12"},
        {"--dt=0.00009"},
        {"--dt=0.11"},
        {"--headless", "--screenshot=a.png"},
        {"--headless", "--demo-scene"},
    };
    for (const auto& args : bad) {
        // Fresh for each row, so no row depends on what an earlier one stored.
        Options o;
        auto error = Parse(args, o);
        // An assertion that ends the test, because the next line dereferences the optional.
        ASSERT_TRUE(error) << args[0];
        EXPECT_FALSE(error->empty());
    }
}

// Both ends of the step range are accepted, while the refusal test has 0.00009 and 0.11 just
// outside them. The screenshot option passes here because --headless is absent.
TEST(CommandLineTest, TakesStepsOnTheLimitsAndScreenshotsOnlyInTheWindow) {
    for (const char* dt : {"--dt=0.0001", "--dt=0.1"}) {
        Options o;
        EXPECT_FALSE(Parse({"--headless", dt}, o)) << dt;
    }
    Options o;
    EXPECT_FALSE(Parse({"--script=a.txt", "--screenshot=a.png"}, o));
    EXPECT_EQ(o.screenshot, "a.png");
}

// Gives each test its own engine, host and runner, with a step of 1/60 second. The runner is built
// from the engine and the host, so both must stay declared above it: members are constructed in
// declaration order.
class ScenarioParseTest : public ::testing::Test {
protected:
    Engine engine;
    ScenarioHost host;
    ScenarioRunner runner{engine, host, 1 / 60.0f, 1280, 720};
    std::vector<ScenarioCommand> commands;
    std::string error;
};

TEST_F(ScenarioParseTest, AcceptsEveryCommand) {
    const char* text =
        "# a comment\n"
        "frames 10\nwait 0.5\npress 640 360\nmove 700 300  # trailing comment\nrelease\n"
        "key M\nkey Escape\ntap play\ncall SetLine\ngoto spawner 0\nteleport 1.5 "
        "-2\npause\nresume\ndump\nquit\n"
        "store AiCount0 2\n";
    ASSERT_TRUE(runner.Parse(text, "s.txt", commands, error)) << error;
    // Comments add no command: five from frames to release, ten from key M to quit, and the store
    // make 16. The late store is accepted here because its place in the run is checked by Run, not
    // by Parse.
    EXPECT_EQ(commands.size(), 16u);
}

TEST_F(ScenarioParseTest, ABadLineIsNamedByFileAndNumber) {
    const char* cases[] = {"frames",
                           "frames -1",
                           "frames 1.5",
                           "wait x",
                           "press 1",
                           "key Tab",
                           "goto zone",
                           "goto zone -1",
                           "teleport 1",
                           "dump now",
                           "jump 3",
                           "wait nan",
                           "teleport 1e308 1e308",
                           "teleport 0 -2e6",
                           "press 1e300 0",
                           "store Level",
                           "store Level x",
                           "store Level 3000000000",
                           "store Level 2 3",
                           "call",
                           "call a b"};
    for (const char* line : cases) {
        commands.clear();
        std::string text = std::string("frames 1\n") + line + "\n";
        EXPECT_FALSE(runner.Parse(text, "s.txt", commands, error)) << line;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind("s.txt:2: ", 0), 0u) << error;
    }
}

TEST_F(ScenarioParseTest, RunAdvancesTimeAndReportsHostRefusals) {
    ASSERT_TRUE(runner.Parse("wait 0.5\nkey M\nframes 1\ndump\ntap nothing\n", "s.txt", commands, error));
    std::ostringstream out;
    EXPECT_FALSE(runner.Run(commands, "s.txt", out, error));
    // Half a second at 1/60 is 30 frames, and the frames command adds one; the key press adds
    // none.
    EXPECT_EQ(engine.time().frameCount, 31u);
    EXPECT_NE(out.str().find("\"frame\":31"), std::string::npos) << out.str();
    EXPECT_EQ(error.rfind("s.txt:5: ", 0), 0u) << error;
}

// A saved value is set before the game reads it: before the first frame, int or float as written.
TEST_F(ScenarioParseTest, StoreSetsASavedValueOnlyBeforeTheFirstFrame) {
    ASSERT_TRUE(runner.Parse("store AiCount0 2\nstore BallSpawnDelay0 1.25\nframes 1\nstore Level 3\n",
                             "s.txt", commands, error));
    std::ostringstream out;
    EXPECT_FALSE(runner.Run(commands, "s.txt", out, error));
    EXPECT_EQ(engine.store().GetInt("AiCount0"), 2);
    EXPECT_FLOAT_EQ(engine.store().GetFloat("BallSpawnDelay0"), 1.25f);
    EXPECT_EQ(engine.store().GetInt("Level"), 0);
    EXPECT_EQ(error, "s.txt:4: store comes before the first frame of a run: 'store Level 3'");
}

// A dump hands over the sounds, pulses and progression events since the previous one, and the
// backends keep nothing that was dumped: a long run holds only what is still to come.
TEST_F(ScenarioParseTest, ADumpTakesTheRecordsItPrints) {
    // These casts are unchecked at run time and rely on the engine's default backends being the
    // recording ones.
    auto& audio = static_cast<RecordingAudio&>(engine.audio());
    auto& haptics = static_cast<RecordingHaptics&>(engine.haptics());
    audio.PlayOneShot("stack");
    haptics.Pulse(HapticPulse::Heavy);
    engine.analytics().Progression(ProgressionStatus::Start, "Start The Game");
    std::ostringstream first, second;
    runner.Dump(first);
    EXPECT_NE(first.str().find(R"("sounds":["stack"])"), std::string::npos) << first.str();
    EXPECT_NE(first.str().find(R"("haptics":["heavy"])"), std::string::npos) << first.str();
    EXPECT_NE(first.str().find(R"("name":"Start The Game")"), std::string::npos) << first.str();
    EXPECT_TRUE(audio.played.empty());
    EXPECT_TRUE(haptics.pulses.empty());
    EXPECT_TRUE(engine.analytics().events().empty());
    // Only a sound is added between the dumps, so the second must show it alone, with empty lists
    // for pulses and analytics.
    audio.PlayOneShot("shoot");
    runner.Dump(second);
    EXPECT_NE(second.str().find(R"("sounds":["shoot"])"), std::string::npos) << second.str();
    EXPECT_NE(second.str().find(R"("haptics":[])"), std::string::npos) << second.str();
    EXPECT_NE(second.str().find(R"("analytics":[])"), std::string::npos) << second.str();
}

// A message quotes at most 80 characters of the line, and of what the host says about it.
TEST_F(ScenarioParseTest, MessagesQuoteAShortPartOfALongLine) {
    // About a million characters, so a message that quoted the whole line would be unmistakably
    // long.
    const std::string longName(1 << 20, 'n');
    EXPECT_FALSE(runner.Parse("frames 1\nkey " + longName + "\n", "s.txt", commands, error));
    // The quote holds 80 characters of the line: "key " takes 4, which leaves 76 of the name
    // before the dots.
    EXPECT_EQ(error, "s.txt:2: key needs a letter, Escape, Space, Up or Down: 'key " +
                         longName.substr(0, 76) + "...'");
    commands.clear();
    // Parsing accepts a button name of this length; the refusal comes from the host when the
    // command runs.
    ASSERT_TRUE(runner.Parse("tap " + longName + "\n", "s.txt", commands, error));
    std::ostringstream out;
    EXPECT_FALSE(runner.Run(commands, "s.txt", out, error));
    // Leaves room for two shortened quotes, the host's and the line's, with the words around them.
    EXPECT_LT(error.size(), 300u);
    EXPECT_EQ(error.rfind("s.txt:1: no button is bound to 'nnn", 0), 0u) << error.substr(0, 100);
    EXPECT_EQ(error.substr(error.size() - 4), "...'");
}

}  // namespace
}  // namespace sp

// Input edges, random numbers, the log, the analytics record and the recording backends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/services/Paths.h"
#include "engine/services/RecentRecords.h"

namespace sp {
namespace {

// Checks small services directly, mostly without building an engine: input state, key names,
// seeded random numbers, the log, analytics, bounded record buffers and the choice of data
// directory. Input edges last until EndFrame while held state carries over, so the order of those
// calls matters. The buffers are filled past their bound to show what is kept. Two tests touch the
// world outside the process's own objects, a temporary directory and environment variables, and
// clean up at their end.
TEST(InputTest, ATapWithinOneFrameShowsBothEdgesForOneFrame) {
    Input in;
    in.PressPointer({100, 200});
    in.ReleasePointer();
    EXPECT_TRUE(in.PointerDown());
    EXPECT_TRUE(in.PointerUp());
    // Held follows the current state, so a tap that is already over shows both edges but no hold.
    EXPECT_FALSE(in.PointerHeld());
    EXPECT_EQ(in.PointerPosition(), glm::vec2(100, 200));
    in.EndFrame();
    EXPECT_FALSE(in.PointerDown());
    EXPECT_FALSE(in.PointerUp());
}

TEST(InputTest, KeysHaveEdgesAndHeldState) {
    Input in;
    in.PressKey(Key::M);
    EXPECT_TRUE(in.KeyDown(Key::M));
    // Clears the press edge but not the held state; without it the next KeyDown check would still
    // see the first press.
    in.EndFrame();
    in.PressKey(Key::M);  // repeat while held is not a new press
    EXPECT_FALSE(in.KeyDown(Key::M));
    EXPECT_TRUE(in.KeyHeld(Key::M));
    in.ReleaseKey(Key::M);
    EXPECT_TRUE(in.KeyUp(Key::M));
    in.SetAxis("Horizontal", -1);
    EXPECT_EQ(in.Axis("Horizontal"), -1);
    // An axis that was never set reads as zero.
    EXPECT_EQ(in.Axis("Vertical"), 0);
}

TEST(InputTest, KeyNames) {
    struct Case {
        const char* name;
        bool known;
        Key key;
    };
    // Letters and words match in either case shown ("t", "space"). A name must match whole, so
    // "MM" is unknown although "M" is a key.
    const Case cases[] = {{"M", true, Key::M},         {"t", true, Key::T},   {"Escape", true, Key::Escape},
                          {"space", true, Key::Space}, {"Up", true, Key::Up}, {"Down", true, Key::Down},
                          {"Tab", false, Key::A},      {"", false, Key::A},   {"MM", false, Key::A}};
    for (const Case& c : cases) {
        Key k = Key::A;
        EXPECT_EQ(KeyFromName(c.name, k), c.known) << c.name;
        // For an unknown name only the return value is checked; what happens to the output key is
        // left open.
        if (c.known) {
            EXPECT_EQ(k, c.key) << c.name;
        }
    }
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random a(42), b(42);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        float x = a.Range(-1.0f, 2.0f);
        EXPECT_EQ(x, b.Range(-1.0f, 2.0f));
        EXPECT_GE(x, -1.0f);
        EXPECT_LE(x, 2.0f);
        int k = a.Below(5);
        // Drawn and thrown away to keep both generators in step. Without it `b` would fall one
        // draw behind `a` and the next Range comparison would fail.
        b.Below(5);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 5);
        seen.insert(k);
    }
    EXPECT_EQ(seen.size(), 5u) << "every value below the bound turns up";
    // A bound of zero or less leaves no valid value, and the result is 0.
    EXPECT_EQ(a.Below(0), 0);
    EXPECT_EQ(a.Below(-3), 0);
    // When both ends are equal, the range gives that value.
    EXPECT_EQ(a.Range(7, 7), 7);
    EXPECT_EQ(a.Range(3.0f, 3.0f), 3.0f);
}

TEST(LogTest, KeepsLinesVerbatimAndStripsTagsForTheConsole) {
    Log log;
    const char* line = "<color=orange><b>(!) Couldn't find level in the Level List.</b> </color>";
    log.Warning(line);
    EXPECT_EQ(log.lines().back().text, line);
    // The space between the two closing tags is text, so it stays at the end.
    EXPECT_EQ(Log::StripTags(line), "(!) Couldn't find level in the Level List. ");
    // A lone "<" and a tag that is not recognised pass through, so ordinary messages are not cut.
    EXPECT_EQ(Log::StripTags("a < b and <unknown> stay"), "a < b and <unknown> stay");
    // With the warning above, this writes 11 lines more than are kept.
    for (size_t i = 0; i < Log::kKeptLines + 10; ++i) log.Info("x");
    EXPECT_EQ(log.lines().size(), Log::kKeptLines) << "bounded over hours of play";
}

TEST(AnalyticsTest, RecordsInMemoryAndAppendsJsonLines) {
    // The process id keeps test runs going on at the same time out of each other's directory.
    auto dir = std::filesystem::temp_directory_path() / ("sp-analytics-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string path = (dir / "analytics.jsonl").string();
    {
        // The inner block destroys the object before the file is read back, so the test does not
        // depend on lines reaching the file while it is open.
        Analytics a;
        ASSERT_TRUE(a.OpenFile(path));
        a.Progression(ProgressionStatus::Start, "Start The Game");
        a.Progression(ProgressionStatus::Fail, "Fail The Game");
        ASSERT_EQ(a.events().size(), 2u);
        EXPECT_EQ(a.events()[1].name, "Fail The Game");
    }
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    // Searching for a fragment leaves the order of the fields and any extra ones free to change.
    EXPECT_NE(first.find("\"status\":\"start\""), std::string::npos) << first;
    EXPECT_NE(second.find("\"name\":\"Fail The Game\""), std::string::npos) << second;
    std::filesystem::remove_all(dir);
}

// The recording backends of headless runs keep what is still to be collected, and no more than a
// bound of it: the oldest drop off, and a Take hands the records over and forgets them.
TEST(RecentRecordsTest, KeepsTheNewestUpToTheBoundAndForgetsWhatWasTaken) {
    RecentRecords<int> records;
    const int extra = 10;
    // Adds 0 up to capacity + 9. The first ten values drop off, so index 0 holds 10 and the newest
    // is capacity + 9.
    for (int i = 0; i < static_cast<int>(RecentRecords<int>::kCapacity) + extra; ++i) records.Add(i);
    EXPECT_EQ(records.size(), RecentRecords<int>::kCapacity);
    EXPECT_EQ(records.dropped(), static_cast<unsigned long long>(extra));
    EXPECT_EQ(records[0], extra) << "the oldest went first";
    std::vector<int> taken = records.Take();
    // Must stop the test on a mismatch, since front and back on an empty vector are undefined.
    ASSERT_EQ(taken.size(), RecentRecords<int>::kCapacity);
    EXPECT_EQ(taken.front(), extra);
    EXPECT_EQ(taken.back(), static_cast<int>(RecentRecords<int>::kCapacity) + extra - 1);
    EXPECT_TRUE(records.empty());
    records.Add(7);
    EXPECT_EQ(records.Take(), std::vector<int>{7}) << "only what came after the last take";
}

TEST(RecentRecordsTest, EveryRecordingBackendIsBounded) {
    RecordingAudio audio;
    RecordingHaptics haptics;
    Analytics analytics;
    // Three times the bound, so a backend without a limit would show a size well above it.
    const size_t many = RecentRecords<int>::kCapacity * 3;
    for (size_t i = 0; i < many; ++i) {
        audio.PlayOneShot("stack");
        haptics.Pulse(HapticPulse::Light);
        analytics.Progression(ProgressionStatus::Start, "Start The Game");
    }
    EXPECT_EQ(audio.played.size(), RecentRecords<int>::kCapacity);
    EXPECT_EQ(haptics.pulses.size(), RecentRecords<int>::kCapacity);
    EXPECT_EQ(analytics.events().size(), RecentRecords<int>::kCapacity);
    EXPECT_EQ(analytics.TakeEvents().size(), RecentRecords<int>::kCapacity);
    EXPECT_TRUE(analytics.events().empty());
}

TEST(PathsTest, DataDirectoryFollowsTheOverrideThenXdgThenHomeUnderTheAppName) {
    // getenv may return null, which cannot be turned into a string, so an unset variable is saved
    // as empty.
    auto saved = [](const char* name) {
        return std::getenv(name) ? std::string(std::getenv(name)) : std::string();
    };
    const std::string oldXdg = saved("XDG_DATA_HOME"), oldHome = saved("HOME");
    // The override wins whatever the environment holds, so this is checked before any variable is
    // changed.
    EXPECT_EQ(DataDirectory("kiosk", "/custom"), "/custom");
    ::setenv("XDG_DATA_HOME", "/xdg", 1);
    EXPECT_EQ(DataDirectory("kiosk"), "/xdg/kiosk");
    ::setenv("XDG_DATA_HOME", "relative", 1);  // ignored, as XDG asks
    ::setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(DataDirectory("kiosk"), "/home/someone/.local/share/kiosk");
    ::unsetenv("HOME");
    // XDG_DATA_HOME is still the relative path here, so with HOME gone neither variable helps and
    // the result is a relative directory name.
    EXPECT_EQ(DataDirectory("kiosk"), "kiosk-data");
    // The environment is shared by the whole process, so the old values go back for later tests.
    // Empty means unset again.
    for (auto [name, value] : {std::pair{"XDG_DATA_HOME", &oldXdg}, {"HOME", &oldHome}}) {
        if (value->empty())
            ::unsetenv(name);
        else
            ::setenv(name, value->c_str(), 1);
    }
}

}  // namespace
}  // namespace sp

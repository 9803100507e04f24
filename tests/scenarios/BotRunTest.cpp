// The economy bot's whole run: for one seed it makes the same purchases at the
// same simulated times, and its report has one line for every second of play.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

struct BotRun {
    int status = -1;
    std::string table;                  // stdout
    std::vector<nlohmann::json> lines;  // the report
};

class BotRunTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("sp-bot-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }

    BotRun Run(const std::string& name, unsigned seed, int minutes) {
        BotRun run;
        fs::path report = dir / (name + ".jsonl");
        std::string command = std::string(SP_GAME_BINARY) + " --bot --seed=" + std::to_string(seed) +
                              " --minutes=" + std::to_string(minutes) +
                              " --data-dir=" + (dir / name).string() + " --report=" + report.string() +
                              " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.table.append(buffer, n);
        int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);) run.lines.push_back(nlohmann::json::parse(line));
        return run;
    }
};

// Every purchase with the second it fell in.
std::vector<nlohmann::json> Purchases(const BotRun& run) {
    std::vector<nlohmann::json> out;
    for (const auto& line : run.lines)
        for (const auto& b : line["bought"]) out.push_back({{"t", line["t"]}, {"bought", b}});
    return out;
}

TEST_F(BotRunTest, SameSeedSamePurchasesAtTheSameTimes) {
    const int minutes = 4;
    BotRun first = Run("first", 7, minutes), again = Run("again", 7, minutes);
    ASSERT_EQ(first.status, 0) << first.table;
    ASSERT_EQ(again.status, 0) << again.table;

    // The report: one line per second of play, each with what a plot needs.
    ASSERT_EQ(first.lines.size(), static_cast<size_t>(minutes * 60));
    for (size_t i = 0; i < first.lines.size(); ++i) {
        const auto& line = first.lines[i];
        ASSERT_EQ(line["t"], static_cast<double>(i + 1));
        for (const char* field : {"money", "trophies", "income", "areas", "workers", "bought"})
            ASSERT_TRUE(line.contains(field)) << field << " in " << line.dump();
    }

    // Something was bought, so the comparison means something, and all of it again.
    std::vector<nlohmann::json> bought = Purchases(first);
    ASSERT_FALSE(bought.empty()) << first.table;
    EXPECT_EQ(bought, Purchases(again));
    EXPECT_EQ(first.table, again.table);

    // A clean run: no warning, no error, and the save says what the game says.
    EXPECT_NE(first.table.find("Log: 0 warnings, 0 errors"), std::string::npos) << first.table;
    EXPECT_NE(first.table.find("Save consistent: yes"), std::string::npos) << first.table;
}

// A minute is too short to buy an area: the level was never saved, and the game
// reads a missing level as the first area, so the save agrees with the game.
TEST_F(BotRunTest, ARunThatBuysNoAreaStillFindsItsSaveConsistent) {
    BotRun run = Run("short", 7, 1);
    ASSERT_EQ(run.status, 0) << run.table;
    for (const auto& line : run.lines) ASSERT_EQ(line["areas"], 1) << run.table;
    EXPECT_NE(run.table.find("Save consistent: yes"), std::string::npos) << run.table;
}

}  // namespace

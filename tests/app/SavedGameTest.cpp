// The whole game against its save: killed at every store commit of an area purchase and of a shop trade,
// then started again on what the kill left; and started on a save it may read but not write.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameBoot.h"
#include "app/GameHost.h"
#include "app/ScenarioRunner.h"
#include "engine/store/SqliteStore.h"
#include "tests/engine/store/StoreTestSupport.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CommitLogStore.h"

namespace sp {
namespace {

namespace fs = std::filesystem;
using testing::CommitLogStore;
using testing::TempDir;

// What one run of the game printed: its state dumps and the warnings it logged.
struct Played {
    std::vector<nlohmann::json> dumps;
    std::vector<std::string> warnings;
    int commits = 0;
    std::string failure;  // why the run did not get through its script
};

// Boots the game on `dataDir` and plays `script`; with `killAt` the process dies by SIGKILL right before
// the store's commit number `killAt`. Runs in the calling process: call it in a child.
std::string Play(const std::string& dataDir, const std::string& scene, const std::string& script,
                 int killAt) {
    BootOptions options;
    options.dataDir = dataDir;
    options.scenePath = scene;
    options.seed = 1;
    auto game = Game::Boot(options);
    Engine& engine = game->engine();
    // The same file again, behind a counter: the boot's own connection closes as this one takes over.
    Log quiet;
    auto file = SqliteStore::Open(ProgressPath(dataDir), quiet);
    if (!file || file->readOnly()) {
        if (killAt > 0) return "error: no store to count commits on";
    } else {
        auto counted = std::make_unique<CommitLogStore>(std::move(file), false);
        if (killAt > 0)
            counted->beforeCommit = [killAt](int commit) {
                if (commit == killAt) raise(SIGKILL);
            };
        engine.SetStore(std::move(counted));
    }

    GameHost host(engine);
    ScenarioRunner runner(engine, host, 1 / 60.0f, 1280, 720);
    std::vector<ScenarioCommand> commands;
    std::ostringstream out;
    std::string error;
    if (!runner.Parse(script, "test", commands, error) || !runner.Run(commands, "test", out, error))
        return "error: " + error;
    nlohmann::json report = {{"dumps", nlohmann::json::array()}, {"warnings", nlohmann::json::array()}};
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) report["dumps"].push_back(nlohmann::json::parse(line));
    for (const auto& line : engine.log().lines())
        if (line.level != LogLevel::Info) report["warnings"].push_back(line.text);
    if (auto* counted = dynamic_cast<CommitLogStore*>(&engine.store()))
        report["commits"] = counted->commits();
    return report.dump();
}

// One run of the game to play in a child process.
struct GameRun {
    std::string dataDir, scene, script;
    int killAt = 0;
    bool asPlayer = false;
};

// Plays each run in a child of its own, a few at once.
std::vector<Played> PlayInChildren(const std::vector<GameRun>& runs) {
    std::vector<std::function<std::string()>> bodies;
    for (const GameRun& run : runs)
        bodies.push_back([run] {
            if (run.asPlayer && !testing::BecomePlayer()) return std::string("error: cannot give up root");
            return Play(run.dataDir, run.scene, run.script, run.killAt);
        });
    std::vector<Played> out;
    for (const std::string& text : testing::InChildren(bodies, 4)) {
        Played& played = out.emplace_back();
        if (text.rfind("{", 0) != 0) {
            played.failure = text;
            continue;
        }
        nlohmann::json report = nlohmann::json::parse(text);
        for (auto& dump : report["dumps"]) played.dumps.push_back(dump);
        for (auto& line : report["warnings"]) played.warnings.push_back(line.get<std::string>());
        played.commits = report.value("commits", 0);
    }
    return out;
}

Played PlayInChild(const GameRun& run) {
    return PlayInChildren({run})[0];
}

// The shipped content with cheap areas, so a whole purchase takes a second of play.
class SavedGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path shipped = fs::path(DefaultScenePath()).parent_path();
        fs::create_directories(content_);
        for (const auto& entry : fs::directory_iterator(shipped))
            if (entry.path().extension() == ".json")
                fs::copy_file(entry.path(), content_ / entry.path().filename());
        std::string tuning = testing::ReadBytes(content_ / "tuning.json");
        // Whatever the shipped prices are, so that a pacing change leaves this fixture alone.
        for (auto [key, price] : {std::pair{"buyPriceBasketball", 23}, std::pair{"buyPriceFootball", 30}}) {
            const std::string entry = "\"" + std::string(key) + "\": ";
            const size_t at = tuning.find(entry);
            ASSERT_NE(at, std::string::npos) << "the shipped tuning has no " << key;
            const size_t from = at + entry.size();
            const size_t to = tuning.find_first_not_of("0123456789", from);
            ASSERT_GT(to, from) << key << " is not a whole number";
            tuning.replace(from, to - from, std::to_string(price));
        }
        testing::WriteBytes(content_ / "tuning.json", tuning);
    }

    // A data directory holding a save with these ints.
    std::string SaveWith(const std::string& name, const std::vector<std::pair<std::string, int>>& values) {
        const fs::path dir = dir_.path() / name;
        fs::create_directories(dir);
        Log log;
        auto store = SqliteStore::Open(ProgressPath(dir.string()), log);
        EXPECT_TRUE(store);
        for (const auto& [key, value] : values) store->SetInt(key, value);
        return dir.string();
    }

    std::string Scene() const { return (content_ / "main.json").string(); }

    // Plays `script` on a save holding `seed` to count its commits, then again once per commit, killed
    // right before it, each on a save of its own. The data directories the kills left, in commit order.
    std::vector<std::string> KillAtEveryCommit(const std::vector<std::pair<std::string, int>>& seed,
                                               const std::string& script) {
        Played all = PlayInChild({SaveWith("whole", seed), Scene(), script});
        EXPECT_EQ(all.failure, "");
        EXPECT_GT(all.commits, 0);
        std::vector<GameRun> kills;
        for (int kill = 1; kill <= all.commits; ++kill)
            kills.push_back({SaveWith("kill" + std::to_string(kill), seed), Scene(), script, kill});
        const std::vector<Played> killed = PlayInChildren(kills);
        std::vector<std::string> left;
        for (size_t i = 0; i < kills.size(); ++i) {
            EXPECT_EQ(killed[i].failure, "child killed by signal " + std::to_string(SIGKILL))
                << "run " << i + 1 << " of " << all.commits;
            left.push_back(kills[i].dataDir);
        }
        return left;
    }

    TempDir dir_;
    fs::path content_ = dir_.path() / "content";
};

// The saved ints of a data directory.
std::map<std::string, int> Saved(const std::string& dataDir) {
    Log log;
    std::map<std::string, int> out;
    auto store = SqliteStore::Open(ProgressPath(dataDir), log);
    if (!store) return out;
    for (const auto& [key, value] : store->Entries())
        if (const int* i = std::get_if<int>(&value)) out[key] = *i;
    return out;
}

int At(const std::map<std::string, int>& saved, const std::string& key) {
    auto it = saved.find(key);
    return it == saved.end() ? 0 : it->second;
}

std::string Describe(const std::map<std::string, int>& saved) {
    std::string text;
    for (const auto& [key, value] : saved) text += " " + key + "=" + std::to_string(value);
    return text;
}

// No area saved as bought unless "Level" is past it.
void ExpectNoAreaBoughtBelowTheLevel(const std::map<std::string, int>& saved) {
    for (const auto& [key, value] : saved) {
        if (key.rfind("Complate", 0) == 0 && value > 0) {
            EXPECT_GT(At(saved, "Level"), std::stoi(key.substr(8)))
                << "the park is stuck:" << Describe(saved);
        }
    }
}

constexpr int kWallet = 1000;
constexpr const char* kPurchase = "tap play\nframes 2\ngoto buy 0\nwait 2\nquit\n";

TEST_F(SavedGameTest, AKillAtAnyCommitOfAPurchaseLeavesAParkThatCanBeBoughtOnward) {
    const std::vector<std::string> kills = KillAtEveryCommit({{"Money", kWallet}}, kPurchase);
    ASSERT_EQ(At(Saved(dir_.path() / "whole"), "Level"), 1) << "the scripted purchase did not buy the area";
    ASSERT_GT(kills.size(), 20u) << "every paying-in step commits";

    std::vector<GameRun> restarts;
    std::vector<int> levels;
    for (size_t i = 0; i < kills.size(); ++i) {
        SCOPED_TRACE("killed before commit " + std::to_string(i + 1));
        const auto left = Saved(kills[i]);
        ExpectNoAreaBoughtBelowTheLevel(left);
        EXPECT_EQ(At(left, "Money") + At(left, "takedMoney0"), kWallet) << Describe(left);
        // Started again, the newest area sells the next one.
        levels.push_back(At(left, "Level"));
        restarts.push_back(
            {kills[i], Scene(),
             "tap play\nframes 2\ngoto buy " + std::to_string(levels.back()) + "\nwait 2\ndump\nquit\n"});
    }
    const std::vector<Played> again = PlayInChildren(restarts);
    for (size_t i = 0; i < restarts.size(); ++i) {
        SCOPED_TRACE("restarted after a kill before commit " + std::to_string(i + 1));
        ASSERT_EQ(again[i].failure, "");
        EXPECT_TRUE(again[i].warnings.empty()) << again[i].warnings[0];
        ASSERT_EQ(again[i].dumps.size(), 1u);
        EXPECT_EQ(again[i].dumps[0]["level"], levels[i] + 1) << "the park could not be bought onward";
        const auto after = Saved(kills[i]);
        ExpectNoAreaBoughtBelowTheLevel(after);
        EXPECT_EQ(At(after, "Money") + At(after, "takedMoney0") + At(after, "takedMoney1"), kWallet)
            << Describe(after);
    }
}

constexpr int kTrophies = 10;
constexpr const char* kTrade =
    "tap play\nframes 2\ngoto shop 0\nframes 5\ngoto money 0\nframes 5\ngoto money 0\nframes 5\nquit\n";

TEST_F(SavedGameTest, AKillAtAnyCommitOfATradeLosesNoTrophysWorth) {
    const std::vector<std::string> kills = KillAtEveryCommit({{"Trophy", kTrophies}}, kTrade);
    const auto traded = Saved(dir_.path() / "whole");
    ASSERT_EQ(At(traded, "Trophy"), 0) << "the scripted trade did not happen:" << Describe(traded);
    ASSERT_GT(At(traded, "Money"), 0) << "no pile was collected";

    // Each trophy is worth one pile, and each pile 10 coins; started again, the waiting piles lie at the
    // shop.
    std::vector<GameRun> restarts;
    for (size_t i = 0; i < kills.size(); ++i) {
        const auto left = Saved(kills[i]);
        EXPECT_EQ(At(left, "Trophy") + At(left, "pileCount0") + At(left, "Money") / 10, kTrophies)
            << "killed before commit " << i + 1 << ":" << Describe(left);
        restarts.push_back({kills[i], Scene(), "frames 2\ndump\nquit\n"});
    }
    const std::vector<Played> again = PlayInChildren(restarts);
    for (size_t i = 0; i < restarts.size(); ++i) {
        SCOPED_TRACE("restarted after a kill before commit " + std::to_string(i + 1));
        ASSERT_EQ(again[i].failure, "");
        ASSERT_EQ(again[i].dumps.size(), 1u);
        const auto left = Saved(kills[i]);
        EXPECT_EQ(again[i].dumps[0]["areas"][0]["shop"]["piles"], At(left, "pileCount0"));
        EXPECT_EQ(again[i].dumps[0]["player"]["trophies"], At(left, "Trophy"));
    }
}

// ---- A save that may be read but not written ----

struct ReadOnlySave {
    const char* name;
    bool file, folder;  // which is read-only
};

void PrintTo(const ReadOnlySave& c, std::ostream* out) {
    *out << c.name;
}

class ReadOnlySaveTest : public SavedGameTest, public ::testing::WithParamInterface<ReadOnlySave> {
protected:
    void TearDown() override {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(dir_.path(), ec))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
};

TEST_P(ReadOnlySaveTest, IsPlayedWithOneLineSayingProgressWillNotBeSaved) {
    const ReadOnlySave& c = GetParam();
    if (!testing::PlayerAvailable())
        GTEST_SKIP() << "running as root without the right to become another user, so no file can be made "
                        "read-only for this test";
    const std::string data = SaveWith("data", {{"Money", 100}, {"Trophy", 100}, {"Level", 1}});
    const fs::path file = ProgressPath(data);
    for (const auto& entry : fs::directory_iterator(data)) testing::GiveToPlayer(entry.path());
    testing::GiveToPlayer(data);
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto exec = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    fs::permissions(file, c.file ? readOnly : readOnly | fs::perms::owner_write);
    fs::permissions(data, c.folder ? readOnly | exec : readOnly | exec | fs::perms::owner_write);
    const std::string before = testing::ReadBytes(file);

    Played played =
        PlayInChild({data, Scene(), "frames 2\ndump\ntap play\nkey M\nframes 2\ndump\nquit\n", 0, true});
    ASSERT_EQ(played.failure, "");
    ASSERT_EQ(played.dumps.size(), 2u);
    EXPECT_EQ(played.dumps[0]["player"]["money"], 100);
    EXPECT_EQ(played.dumps[0]["player"]["trophies"], 100);
    EXPECT_EQ(played.dumps[0]["level"], 1);
    EXPECT_EQ(played.dumps[1]["player"]["money"], 200) << "the game plays on";
    ASSERT_EQ(played.warnings.size(), 1u) << played.warnings[1];
    EXPECT_NE(played.warnings[0].find("progress will not be saved"), std::string::npos) << played.warnings[0];

    EXPECT_EQ(testing::ReadBytes(file), before) << "the save must be left as it was";
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_EQ(entry.path().filename().string().find(".corrupt-"), std::string::npos)
            << "an intact save was moved aside: " << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlySaveTest,
                         ::testing::Values(ReadOnlySave{"ReadOnlyFile", true, false},
                                           ReadOnlySave{"ReadOnlyFolder", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sp

// Booting the game: the shipped content loads and passes its own checks, and a
// bad scene file stops the program with status 2 and one line naming the fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/GameBoot.h"
#include "game/game_flow/LevelManager.h"

namespace sp {
namespace {

namespace fs = std::filesystem;

class GameBootTest : public ::testing::Test {
protected:
    fs::path dir = fs::temp_directory_path() / ("sp-boot-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    BootOptions Options(const std::string& scene = {}) {
        BootOptions o;
        o.dataDir = (dir / "data").string();
        o.scenePath = scene;
        return o;
    }
};

TEST_F(GameBootTest, TheShippedContentBuildsTheFirstArea) {
    auto game = Game::Boot(Options());
    game->engine().Frame(1 / 60.0f);
    ASSERT_TRUE(game::LevelManager::instance);
    EXPECT_EQ(game::LevelManager::instance->currentLevelObjectsList.size(), 4u)
        << "an area, the player, its trophy label and its arrow";
    EXPECT_TRUE(fs::exists(ProgressPath((dir / "data").string())));
}

TEST_F(GameBootTest, BadSceneDataExitsWithStatusTwoNamingFilePathAndExpectation) {
    fs::path bad = dir / "bad.json";
    std::ofstream(bad)
        << R"({ "templates": { "Scene": { "components": [ { "type": "GameManager", "gameType": 3 } ] } } })";
    EXPECT_EXIT(Game::Boot(Options(bad.string())), ::testing::ExitedWithCode(2),
                "bad.json: /templates/Scene/components/0/gameType: expected");
    // A content rule, not a type error: checked in every build, not only where asserts are on.
    fs::path rule = dir / "rule.json";
    std::ofstream(rule) << R"({ "templates": { "Scene": { "components": [
               { "type": "LevelManager", "levelPrefabList": [], "particleCount": 1000000 } ] } } })";
    EXPECT_EXIT(Game::Boot(Options(rule.string())), ::testing::ExitedWithCode(2),
                "rule.json: /templates/Scene/components/0/particleCount: expected an integer from 0 to 256");
    fs::path noRoot = dir / "empty.json";
    std::ofstream(noRoot) << R"({ "templates": {} })";
    EXPECT_EXIT(Game::Boot(Options(noRoot.string())), ::testing::ExitedWithCode(2),
                "expected a template named");
    EXPECT_EXIT(Game::Boot(Options((dir / "missing.json").string())), ::testing::ExitedWithCode(2),
                "missing.json");
}

}  // namespace
}  // namespace sp

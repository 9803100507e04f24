// The game's content rules at load: the shipped content with one value changed
// must fail to load with one message naming the file, the JSON path and what was
// expected, whatever the build (these were debug asserts or nothing before).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "content/GameComponents.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/EngineComponents.h"
#include "engine/data/SceneData.h"

namespace sp::game::testing {
namespace {

// Loads the shipped content through the real scene loader with at most one piece of text swapped
// in memory, then compares the loader's error with the one expected. A row of data says which file
// to alter, what to replace and what message should come back; LoadEdited turns it into a load
// result and the tests judge that result. Loading with no edit is the baseline that gives the
// failures their meaning, since it shows that the unaltered content passes. The table of missing
// fields goes through the same path by replacing text with nothing, and checks how the message
// begins instead of the whole of it.
struct ContentEdit {
    // Doubles as the gtest parameter name in the edit table, so there it must be unique and hold
    // nothing but letters, digits and underscores.
    const char* name;
    const char* file;  // under content/
    // Matched as raw text, not as JSON, so spaces and line breaks count. The first match in the
    // file is the one replaced, so where the text occurs more than once, the expected path must be
    // that of the first.
    std::string from;  // replaced once
    // May be empty, which deletes the matched text.
    std::string to;
    // The whole message, compared exactly by the edit test; the missing-field test leaves it empty
    // and builds its own.
    std::string error;
};
// gtest finds this through the argument's namespace and prints the row's name in its output
// instead of the struct's raw bytes.
void PrintTo(const ContentEdit& c, std::ostream* os) {
    *os << c.name;
}

// The shipped files, read under the name "content/<file>", with one edit applied.
LoadResult LoadEdited(const ContentEdit* edit) {
    // A new registry for every call, so no load depends on what an earlier row registered.
    ComponentRegistry registry;
    RegisterEngineComponents(registry);
    RegisterGameComponents(registry);
    LoadOptions options;
    // The loader gets its file text from this callback, which is how an edit to tuning.json takes
    // effect although the load starts at main.json. The pointer is captured by value; the edit it
    // points to must outlive the LoadFile call below.
    options.readFile = [edit](const std::string& path, std::string& text) {
        const std::string prefix = "content/";
        // Searching backwards from position 0 can match nowhere but the start, so this is a
        // starts-with test. It also makes the substr below valid: "content/balls.json" becomes
        // "balls.json" under SP_CONTENT_DIR.
        if (path.rfind(prefix, 0) != 0) return false;
        // Binary mode keeps the bytes as stored, so a search text that spans lines matches only
        // where the file's line breaks are a plain \n.
        std::ifstream in(std::string(SP_CONTENT_DIR) + "/" + path.substr(prefix.size()), std::ios::binary);
        if (!in) return false;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        // The edit names its file without the prefix, while the loader asks with it. Other files
        // pass through unchanged.
        if (edit && path == prefix + edit->file) {
            size_t at = text.find(edit->from);
            // A search text that has gone stale must fail loudly: replace() at npos would throw,
            // and skipping the edit would load valid content and hide the reason. ADD_FAILURE is
            // used because the fatal ASSERT macros return void, which a lambda returning bool
            // cannot do.
            if (at == std::string::npos) {
                ADD_FAILURE() << edit->file << " no longer holds " << edit->from;
                return false;
            }
            text.replace(at, edit->from.size(), edit->to);
        }
        return true;
    };
    // This is the name given to readFile, not a path on disk, and it is why the expected messages
    // start with "content/".
    return SceneData::LoadFile("content/main.json", registry, options);
}

// If this fails, look here first: the edited loads may then be reporting a fault that was there
// before their edit.
TEST(ContentRulesTest, TheShippedContentKeepsEveryRule) {
    LoadResult result = LoadEdited(nullptr);
    EXPECT_TRUE(result.ok) << result.error;
}

std::vector<ContentEdit> Edits() {
    // Some prefixes run through the key and its colon, as here, and others stop after the
    // component's slash so that rows can add different keys. Numbers in a path are zero-based, so
    // components/0 is the first component.
    const std::string kPickup = "content/balls.json: /templates/Baseball/components/0/radius: ";
    const std::string kPlayer = "content/player.json: /templates/Player/components/4/";
    const std::string kSpawner = "content/stations.json: /templates/BaseballSpawnerStation/components/1/";
    const std::string kBuy = "content/stations.json: /templates/BuyStation/components/1/myPrice: ";
    // Serves both particleCount and the levelPrefabList rules, as they belong to the same
    // component.
    const std::string kLevels = "content/main.json: /templates/Scene/children/0/children/1/components/0/";
    const std::string kAimLine = "content/main.json: /templates/Scene/children/0/children/3/components/1/";
    // The message names the place where a value is used, not where it was edited: ballPickupRadius
    // changes in tuning.json, but the error points at the radius in balls.json and adds "(from
    // $ballPickupRadius)". Rows for rules between two values keep each value inside its own range,
    // so that the intended rule is the one reported. A baseStackCount of 12 is within 1 to 1000
    // but above maxStackCount, 10; a maxStackCount of 11 fails because it must be below the 11
    // slots, not equal to them.
    return {
        // Sizes and masses the physics library cannot take.
        {"HugePickupRadius", "tuning.json", R"("ballPickupRadius": 0.9)", R"("ballPickupRadius": 1e15)",
         kPickup + "expected a number above 0 and at most 1000, found 1e+15 (from $ballPickupRadius)"},
        {"ZeroPickupRadius", "tuning.json", R"("ballPickupRadius": 0.9)", R"("ballPickupRadius": 0)",
         kPickup + "expected a number above 0 and at most 1000, found 0 (from $ballPickupRadius)"},
        {"HugeMass", "balls.json", R"("mass": 0.6)", R"("mass": 1e15)",
         "content/balls.json: /templates/Basketball/components/2/mass: expected a number above 0 and at most "
         "1e+06, found 1e+15"},
        {"HugeBoxSize", "stations.json", R"("size": [3, 2, 5])", R"("size": [3, 2e20, 5])",
         "content/stations.json: /templates/SpawnerStation/components/0/size/1: expected a number above 0 "
         "and at most 1000, found 2e+20"},
        // Counts that allocate.
        {"HugeEffectPool", "tuning.json", R"("effectPoolSize": 8)", R"("effectPoolSize": 1000000)",
         kLevels + "particleCount: expected an integer from 0 to 256, found 1000000 (from $effectPoolSize)"},
        {"NegativeEffectPool", "tuning.json", R"("effectPoolSize": 8)", R"("effectPoolSize": -1)",
         kLevels + "particleCount: expected an integer from 0 to 256, found -1 (from $effectPoolSize)"},
        // Stack counts against each other and against the slots on the player's back.
        {"ZeroStackCount", "tuning.json", R"("baseStackCount": 4)", R"("baseStackCount": 0)",
         kPlayer + "baseStackCount: expected an integer from 1 to 1000, found 0 (from $baseStackCount)"},
        // A full stack leaves a slot hidden, or the shooting loop could never start.
        {"CapacityFillsTheSlots", "tuning.json", R"("maxStackCount": 10)", R"("maxStackCount": 11)",
         kPlayer + "maxStackCount: expected fewer than the number of stack slots in ballPositionList (11), "
                   "found 11 (from $maxStackCount)"},
        {"WorkerCapacityFillsTheSlots", "tuning.json", R"("workerCapacity": 3)", R"("workerCapacity": 4)",
         "content/workers.json: /templates/BaseballWorker/components/5/maxBallStackCount: expected fewer "
         "than the number of stack slots in ballPositionList (4), found 4 (from $workerCapacity)"},
        // Upgrade centers: a hire needs a seat, and the last hireable worker must be able to set off.
        {"MoreHiresThanSeats", "tuning.json", R"("maxAiCount": 4)", R"("maxAiCount": 5)",
         "content/stations.json: /templates/UpgradeStation/components/1/maxAiCount: expected at most the "
         "number of seats under aiSpawnPositions (4), found 5 (from $maxAiCount)"},
        {"SetOffPastTheSpawnSlots", "stations.json", R"(, { "name": "Slot4", "position": [0, 0, 0.25] },)",
         R"(,)",
         kLevels + "levelPrefabList/0: expected an area whose worker 4 can set off: it waits for 6 listed "
                   "balls, and the spawner has 5 slots"},
        {"BaseAboveMax", "tuning.json", R"("baseStackCount": 4)", R"("baseStackCount": 12)",
         kPlayer + "baseStackCount: expected at most maxStackCount (10), found 12 (from $baseStackCount)"},
        // Prices and delays above 0.
        {"FreeArea", "tuning.json", R"("buyPriceBasketball": 400)", R"("buyPriceBasketball": 0)",
         kBuy + "expected an integer from 1 to 1000000000, found 0 (from $buyPriceBasketball)"},
        {"NegativePrice", "tuning.json", R"("buyPriceBasketball": 400)", R"("buyPriceBasketball": -400)",
         kBuy + "expected an integer from 1 to 1000000000, found -400 (from $buyPriceBasketball)"},
        {"ZeroSpawnDelay", "tuning.json", R"("ballSpawnDelay": 1.2)", R"("ballSpawnDelay": 0)",
         kSpawner +
             "ballSpawnDelay: expected a number above 0 and at most 3600, found 0 (from $ballSpawnDelay)"},
        {"NegativeMinSpawnDelay", "tuning.json", R"("minSpawnDelay": 0.3)", R"("minSpawnDelay": -0.3)",
         kSpawner +
             "minSpawnDelay: expected a number above 0 and at most 3600, found -0.3 (from $minSpawnDelay)"},
        // The trees the game relies on.
        {"AreaWithoutItsBuyStation", "areas.json", R"("use": "#BuyStation")", R"("use": "#Tree")",
         kLevels + "levelPrefabList/0: expected an area template with a buy station (a PlatformTriggerSystem "
                   "with triggerType \"buyArea\")"},
        {"AreaWithoutItsRecord", "main.json", R"("#FootballArea")", R"("#Tree")",
         kLevels + "levelPrefabList/1: expected an area template whose first child has a PlatformDisplay"},
        {"SpawnerMakingSomethingElse", "stations.json", R"("basketBallPrefab": "#Basketball")",
         R"("basketBallPrefab": "#Puff")",
         "content/stations.json: /templates/SpawnerStation/components/1/basketBallPrefab: expected a ball "
         "template with a BallDisplay on its root and its 4 sport "
         "models as its first children"},
        {"MachineWithoutSlots", "areas.json",
         R"("myBallList": ["@Platform/PitchingMachine/Body/Slots/Slot0", "@Platform/PitchingMachine/Body/Slots/Slot1",
                                 "@Platform/PitchingMachine/Body/Slots/Slot2", "@Platform/PitchingMachine/Body/Slots/Slot3",
                                 "@Platform/PitchingMachine/Body/Slots/Slot4"],)",
         R"("myBallList": [],)",
         "content/areas.json: /templates/BaseballArea/children/0/children/19/components/0/myBallList: "
         "expected 1 to 64 ball slots, found an array of 0"},
        {"BaseballAreaWithoutItsMachine", "areas.json", R"("ball": "golf")", R"("ball": "baseball")",
         kLevels + "levelPrefabList/3: expected a baseball area template with its pitching machine (a "
                   "BallThrowerDisplay)"},
        {"ZoneOutsideItsMachine", "areas.json", R"("name": "AwayPoint",)",
         R"("name": "AwayPoint", "tag": "CallBall",)",
         kLevels +
             "levelPrefabList/0: expected the zone \"AwayPoint\" tagged \"CallBall\" to be its pitching "
             "machine or inside it (a BallThrowerDisplay)"},
        // The tutorial's hand, arrows and aim line.
        {"AimLineWithoutSteps", "main.json", R"("vertexCount": 16)", R"("vertexCount": 0)",
         kAimLine + "vertexCount: expected a number from 1 to 1000, found 0"},
        {"AimLineStepsTooSmallToAdd", "main.json", R"("vertexCount": 16)", R"("vertexCount": 1001)",
         kAimLine + "vertexCount: expected a number from 1 to 1000, found 1001"},
        {"HandWithNegativeReach", "main.json", R"("offset": 100)", R"("offset": -5)",
         "content/main.json: /templates/Scene/children/3/children/2/components/1/offset: expected a number "
         "from 0 to 10000, found -5"},
        {"ArrowThatNeverBobsRound", "tutorial.json", R"("period": 1.2)", R"("period": 0)",
         "content/tutorial.json: /templates/GuideArrow/children/1/components/1/period: expected a number "
         "above 0 and at most 3600, found 0"},
        {"UseOfAMissingTemplate", "areas.json", R"("use": "#BuyStation")", R"("use": "#BuyStaton")",
         "content/areas.json: /templates/BasketballArea/children/0/children/9/use: no template "
         "\"BuyStaton\""},
    };
}

class ContentEditTest : public ::testing::TestWithParam<ContentEdit> {};

TEST_P(ContentEditTest, FailsTheLoadNamingFilePathAndExpectation) {
    const ContentEdit& edit = GetParam();
    LoadResult result = LoadEdited(&edit);
    // Not an ASSERT, so when a bad edit is accepted the comparison below still runs and shows
    // which message was expected.
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, edit.error);
}

// ValuesIn copies the rows, so the temporary vector may go away.
INSTANTIATE_TEST_SUITE_P(BadContent, ContentEditTest, ::testing::ValuesIn(Edits()),
                         [](const ::testing::TestParamInfo<ContentEdit>& info) {
                             // Makes a single row selectable by filter, for example one ending in
                             // /ZeroSpawnDelay.
                             return std::string(info.param.name);
                         });

// Tuning comes from the scene data alone: every tuned field left out is reported,
// instead of quietly taking a number written a second time in the code.
struct MissingField {
    const char* file;   // under content/
    // Takes one neighbouring comma along with the field, before or after it, so that the remaining
    // JSON stays well formed. Otherwise the load would stop at a syntax error and not reach the
    // missing field.
    std::string from;   // removed once
    // Ends without a slash, because a missing field is reported against the component that lacks
    // it.
    std::string where;  // the component's JSON path
    const char* key;
};

TEST(ContentRulesTest, EveryTunedFieldLeftOutIsReportedWithItsPath) {
    const std::string player = "/templates/Player/components/4";
    const std::string levels = "/templates/Scene/children/0/children/1/components/0";
    // Player's maxBallStackCount takes the comma from the line before, so its text includes a line
    // break and the exact indentation; reformatting player.json breaks that match.
    const MissingField cases[] = {
        {"player.json", R"("movementSpeed": "$playerSpeed", )", player, "movementSpeed"},
        {"player.json", R"("trophyParentFollowOffset": [1.0, 2.1, 0],)", player, "trophyParentFollowOffset"},
        {"player.json", R"("shootDelay": "$shootDelay", )", player, "shootDelay"},
        {"player.json", R"("moneyIncreaseValue": "$moneyPerPile", )", player, "moneyIncreaseValue"},
        {"player.json", R"("baseStackCount": "$baseStackCount", )", player, "baseStackCount"},
        {"player.json", R"("maxStackCount": "$maxStackCount",)", player, "maxStackCount"},
        {"player.json", ",\n          \"maxBallStackCount\": \"$baseStackCount\"", player,
         "maxBallStackCount"},
        {"stations.json", R"(, "ballSpawnDelay": "$ballSpawnDelay")",
         "/templates/SpawnerStation/components/1", "ballSpawnDelay"},
        {"stations.json", R"(, "minSpawnDelay": "$minSpawnDelay")", "/templates/SpawnerStation/components/1",
         "minSpawnDelay"},
        {"stations.json", R"( "myPrice": "$buyPriceBasketball",)", "/templates/BuyStation/components/1",
         "myPrice"},
        {"main.json", R"("particleCount": "$effectPoolSize",)", levels, "particleCount"},
        {"main.json", R"("offset": "$cameraOffset", )", "/templates/Scene/children/2/components/0", "offset"},
        {"main.json", R"(, "cameraTransitionDelay": 0.6)", "/templates/Scene/children/2/components/1",
         "cameraTransitionDelay"},
        {"effects.json", R"(, "closeDelay": "$effectSeconds")", "/templates/Puff/components/1", "closeDelay"},
        {"main.json", R"( "vertexCount": 16,)", "/templates/Scene/children/0/children/3/components/1",
         "vertexCount"},
        {"main.json", R"("point2YPosition": 6, )", "/templates/Scene/children/0/children/3/components/1",
         "point2YPosition"},
        {"main.json", R"(, "offset": 100)", "/templates/Scene/children/3/children/2/components/1", "offset"},
        {"main.json", R"( "resetMouse": true,)", "/templates/Scene/children/3/children/2/components/1",
         "resetMouse"},
        {"tutorial.json", R"("amplitude": 0.25, )", "/templates/GuideArrow/children/1/components/1",
         "amplitude"},
    };
    for (const MissingField& c : cases) {
        // The key stands in as the name, and the empty replacement performs the removal.
        const ContentEdit edit{c.key, c.file, c.from, "", ""};
        LoadResult result = LoadEdited(&edit);
        EXPECT_FALSE(result.ok) << c.key;
        // For closeDelay this gives: content/effects.json: /templates/Puff/components/1: missing
        // field "closeDelay".
        const std::string expected =
            std::string("content/") + c.file + ": " + c.where + ": missing field \"" + c.key + "\"";
        // Compares just the start, so the loader may add detail after the key. substr shortens
        // itself to the text available, so an empty error fails the comparison instead of
        // throwing.
        EXPECT_EQ(result.error.substr(0, expected.size()), expected) << result.error;
    }
}

}  // namespace
}  // namespace sp::game::testing

// Runs every scenario in this folder through `sportpark --headless --script` and
// checks the state dumps it prints.
//
// In a scenario, a line "#> /json/pointer OP VALUE" checks the latest dump before
// it. OP is one of == != < <= > >= (numbers), ~ (within 0.01), has (a string
// contains, or an array holds, VALUE), and VALUE is JSON ("text", 3, true, null);
// "== null" also holds where the dump has no such pointer (a list that is shorter).
// A line "#--- restart" ends the run (with quit) and starts the game again on the
// same data directory. "#! args ..." adds command-line arguments to every run,
// "#! run args ..." to the run it is written in only.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Scenario files become gtest cases that drive the real game and compare its printed JSON with the
// expectations written beside the commands. ParseScenario() splits a file into runs, and ties a
// check to a dump by counting the dump commands seen so far in that run. The test then starts one
// process per run, in order and on one shared data directory, so a later run sees what an earlier
// one saved. Output lines that start with '{' are collected as dumps, and Compare() decides the
// checks against them.
struct Check {
    int line;
    std::string pointer, op;
    json value;
    int dumpIndex;  // which dump of its run it looks at
};

// Holds what one process is started with and what is expected of it. `dumps` counts the dump
// commands in `script`, and starts again from 0 after a restart.
struct ScenarioRun {
    std::string script;
    std::string args;  // this run's own
    std::vector<Check> checks;
    int dumps = 0;
};

// `args` goes to all the runs wherever its line stands in the file, since nothing is started until
// parsing is done.
struct Scenario {
    std::vector<ScenarioRun> runs;
    std::string args;
};

bool ParseScenario(const fs::path& file, Scenario& out, std::string& error) {
    std::ifstream in(file);
    // There is a run from the start, so back() below is valid even before any restart line.
    out.runs.emplace_back();
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        ScenarioRun& run = out.runs.back();
        if (line.rfind("#--- restart", 0) == 0) {
            // This may move the vector's elements and leave `run` dangling, so the loop goes
            // straight on and takes a new reference.
            out.runs.emplace_back();
            continue;
        }
        if (line.rfind("#! run args", 0) == 0) {
            run.args += " " + line.substr(11);
            continue;
        }
        if (line.rfind("#! args", 0) == 0) {
            out.args += " " + line.substr(7);
            continue;
        }
        if (line.rfind("#>", 0) == 0) {
            std::istringstream words(line.substr(2));
            // A check after the second dump of its run gets index 1. One written before any dump
            // gets -1, which is refused below.
            Check c{n, {}, {}, {}, run.dumps - 1};
            words >> c.pointer >> c.op;
            std::string rest;
            // The rest of the line is taken whole, so a JSON string may contain spaces. In '#>
            // /coins == 3' the rest is ' 3', and the parser skips the leading space. A missing
            // value leaves it empty, which is a parse error.
            std::getline(words, rest);
            try {
                c.value = json::parse(rest);
            } catch (const json::exception& e) {
                error =
                    file.filename().string() + ":" + std::to_string(n) + ": bad expected value: " + e.what();
                return false;
            }
            if (c.dumpIndex < 0) {
                error =
                    file.filename().string() + ":" + std::to_string(n) + ": a check needs a dump before it";
                return false;
            }
            run.checks.push_back(std::move(c));
            continue;
        }
        std::string code = line.substr(0, line.find('#'));
        // Counts a line whose first word begins with 'dump', ignoring anything after '#'. The npos
        // test matters for blank lines, where both searches give npos and would compare equal.
        if (code.find("dump") != std::string::npos && code.find_first_not_of(" \t") == code.find("dump"))
            ++run.dumps;
        // Check, argument and restart lines are not copied, so line numbers in the game's own
        // messages refer to the run's script and not to the scenario file.
        run.script += line + "\n";
    }
    return true;
}

// Makes the text one shell word. A quote inside closes the string, adds an escaped quote and opens
// it again: it's becomes 'it'\''s'.
std::string Shell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// `why` is filled only when the values or the operator cannot be used, and stays empty for an
// ordinary mismatch.
bool Compare(const json& actual, const std::string& op, const json& expected, std::string& why) {
    if (op == "==") return actual == expected;
    if (op == "!=") return actual != expected;
    if (op == "has") {
        if (actual.is_string() && expected.is_string())
            return actual.get<std::string>().find(expected.get<std::string>()) != std::string::npos;
        if (actual.is_array()) {
            for (const auto& e : actual)
                if (e == expected) return true;
            return false;
        }
        why = "'has' needs a string or an array";
        return false;
    }
    // The operators from here on are numeric, so `==` and `!=` had to be handled above to work on
    // strings, booleans and null too.
    if (!actual.is_number() || !expected.is_number()) {
        why = "'" + op + "' needs numbers";
        return false;
    }
    double a = actual.get<double>(), e = expected.get<double>();
    if (op == "~") return std::abs(a - e) <= 0.01;
    if (op == "<") return a < e;
    if (op == "<=") return a <= e;
    if (op == ">") return a > e;
    if (op == ">=") return a >= e;
    why = "unknown operator '" + op + "'";
    return false;
}

// Directory order is unspecified, so the names are sorted to keep the test order stable. The stem
// also serves as the gtest case name, which allows only letters, digits and underscores.
std::vector<std::string> ScenarioNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(SP_SCENARIO_DIR))
        if (entry.path().extension() == ".txt" && entry.path().stem() != "CMakeLists" &&
            entry.path().filename().string().rfind("screenshot_", 0) != 0)
            names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

class ScenarioTest : public ::testing::TestWithParam<std::string> {};

TEST_P(ScenarioTest, DumpsMatchItsChecks) {
    fs::path file = fs::path(SP_SCENARIO_DIR) / (GetParam() + ".txt");
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(ParseScenario(file, scenario, error)) << error;

    fs::path dataDir =
        fs::temp_directory_path() / ("sp-scenario-" + GetParam() + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, since saved progress would
    // change the results.
    fs::remove_all(dataDir);
    fs::create_directories(dataDir);
    for (size_t r = 0; r < scenario.runs.size(); ++r) {
        const ScenarioRun& run = scenario.runs[r];
        fs::path script = dataDir / ("run" + std::to_string(r) + ".txt");
        std::ofstream(script) << run.script << "quit\n";
        std::string command = Shell(SP_GAME_BINARY) + " --headless --seed 1 --data-dir " +
                              Shell(dataDir.string()) + " --script " + Shell(script.string()) +
                              scenario.args + run.args + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::vector<json> dumps;
        std::string output;
        char buffer[65536];
        std::string line;
        while (fgets(buffer, sizeof buffer, pipe)) {
            // fgets returns a line longer than the buffer in pieces, so they are joined until the
            // newline arrives.
            line += buffer;
            if (line.empty() || line.back() != '\n') continue;
            output += line;
            // With exceptions off, broken JSON gives a discarded value, which still counts as a
            // dump.
            if (line[0] == '{') dumps.push_back(json::parse(line, nullptr, false));
            line.clear();
        }
        int status = pclose(pipe);
        ASSERT_EQ(status, 0) << "run " << r << " failed:\n" << output;
        // Equal counts are what make the dumpIndex lookups below stay in range.
        ASSERT_EQ(static_cast<int>(dumps.size()), run.dumps) << output;
        for (const Check& c : run.checks) {
            const json& dump = dumps[static_cast<size_t>(c.dumpIndex)];
            json::json_pointer pointer(c.pointer);
            std::string why;
            // Tested first because at() throws when the pointer leads nowhere.
            if (!dump.contains(pointer)) {
                if (c.op == "==" && c.value.is_null()) continue;  // "== null" also means "not there"
                ADD_FAILURE() << file.filename().string() << ":" << c.line << ": no " << c.pointer
                              << " in the dump";
                continue;
            }
            const json& actual = dump.at(pointer);
            EXPECT_TRUE(Compare(actual, c.op, c.value, why))
                << file.filename().string() << ":" << c.line << ": " << c.pointer << " is " << actual.dump()
                << ", expected " << c.op << " " << c.value.dump() << (why.empty() ? "" : " (" + why + ")");
        }
    }
    fs::remove_all(dataDir);
}

INSTANTIATE_TEST_SUITE_P(Scenarios, ScenarioTest, ::testing::ValuesIn(ScenarioNames()),
                         [](const auto& info) { return info.param; });

}  // namespace

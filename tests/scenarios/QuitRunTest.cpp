// Escape in the demo scene quits the application: the run ends there, with
// status 0, and what the scenario had after it never runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(QuitRunTest, EscapeInTheDemoSceneEndsTheRun) {
    const fs::path dir = fs::temp_directory_path() / ("sp-quit-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "s.txt";
    // The dump before Escape is printed; the long wait and the dump after it are not reached.
    std::ofstream(script) << "tap play\nframes 2\ndump\nkey Escape\nframes 1\nwait 600\ndump\n";
    const std::string command = std::string(SP_GAME_BINARY) +
                                " --headless --scene=content/side_modes/demo.json --data-dir " +
                                (dir / "data").string() + " --script " + script.string() + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = pclose(pipe);
    fs::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    int dumps = 0;
    for (size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        dumps += out[at] == '{';
        if (out.find('\n', at) == std::string::npos) break;
    }
    EXPECT_EQ(dumps, 1) << out;
}

}  // namespace

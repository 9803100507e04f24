// Helpers shared by the progress store tests: a scratch directory per test and whole-file reads/writes.
#pragma once

#include <unistd.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace sp::testing {

// Removed with everything in it when the test ends, so runs never see each other's files.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("sp-store-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                 std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

}  // namespace sp::testing

// Tests that fork a writer and kill it run on the desktop only: the browser build (under node)
// has one process and no fork().
#ifdef __EMSCRIPTEN__
#define SP_SKIP_WITHOUT_FORK() GTEST_SKIP() << "needs fork(), which the browser build does not have"
#else
#define SP_SKIP_WITHOUT_FORK() static_cast<void>(0)
#endif

#include "engine/services/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace sp {

std::string DataDirectory(std::string_view appName, const std::string& override) {
    if (!override.empty()) return override;
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return std::string(xdg) + "/" + std::string(appName);
    if (const char* home = std::getenv("HOME"); home && home[0])
        return std::string(home) + "/.local/share/" + std::string(appName);
    return std::string(appName) + "-data";
}

bool EnsureDirectory(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return std::filesystem::is_directory(path, ec);
}

}  // namespace sp

// Where an application keeps its files.
#pragma once

#include <string>
#include <string_view>

namespace sp {

// `override` if given, else $XDG_DATA_HOME/<appName>, else ~/.local/share/<appName>,
// else <appName>-data in the working directory.
std::string DataDirectory(std::string_view appName, const std::string& override = {});
// Creates the directory and its parents; false if that fails.
bool EnsureDirectory(const std::string& path);

}  // namespace sp

// Where the game keeps its files.
#pragma once

#include <string>

namespace sp {

// `override` if given, else $XDG_DATA_HOME/sportpark, else ~/.local/share/sportpark.
std::string DataDirectory(const std::string& override = {});
// Creates the directory and its parents; false if that fails.
bool EnsureDirectory(const std::string& path);

}  // namespace sp

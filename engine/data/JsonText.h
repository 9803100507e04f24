// Small text helpers for scene data messages: JSON pointers to a place in a
// document, and a short quotation of a value for "found ..." in an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sp {

// base + "/" + key, with '~' and '/' escaped as a JSON pointer needs.
std::string JsonPointerKey(std::string_view base, std::string_view key);
std::string JsonPointerIndex(std::string_view base, size_t index);
// The document root is the empty pointer; messages show it as "/".
std::string_view JsonPointerForDisplay(std::string_view pointer);

// "big" (quoted, cut after 40 characters), 2.5, true, null, "an array of 2", "an object".
std::string DescribeJson(const nlohmann::json& value);

}  // namespace sp

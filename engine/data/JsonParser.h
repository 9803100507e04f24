// Reads JSON text into a document with the guards scene data needs: comments are
// allowed (designers annotate tuning), while duplicate keys, non-finite numbers,
// nesting past kMaxDepth and arrays past kMaxArrayLength are refused.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace sp {

class JsonParser {
public:
    static constexpr size_t kMaxDepth = 64;           // arrays and objects inside each other
    static constexpr size_t kMaxArrayLength = 65536;  // elements in one array

    // False with `error` as "line L, column C: <what>" for bad syntax or
    // "<JSON pointer>: <what>" for a refused value; no file name (the caller adds it).
    // `out` holds nothing useful after a failure. Never throws for any input.
    static bool Parse(std::string_view text, nlohmann::json& out, std::string& error);
};

}  // namespace sp

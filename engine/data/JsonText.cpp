/*
 * Builds JSON pointers one step at a time, and turns a value into a short phrase for an error
 * message. The functions keep no state between calls; a caller makes a deeper pointer by passing
 * the last result back in as the base.
 */
#include "engine/data/JsonText.h"

#include <nlohmann/json.hpp>

namespace sp {

std::string JsonPointerKey(std::string_view base, std::string_view key) {
    std::string out;
    out.reserve(base.size() + key.size() + 1);
    out.append(base);
    out.push_back('/');
    for (char c : key) {
        // Escaping keeps a slash inside a key from reading as a new step: key a/b~c becomes
        // a~1b~0c.
        if (c == '~')
            out.append("~0");
        else if (c == '/')
            out.append("~1");
        else
            out.push_back(c);
    }
    return out;
}

std::string JsonPointerIndex(std::string_view base, size_t index) {
    std::string out(base);
    out.push_back('/');
    out.append(std::to_string(index));
    return out;
}

std::string_view JsonPointerForDisplay(std::string_view pointer) {
    // The view borrows the caller's characters, so the string behind it must outlive the result.
    return pointer.empty() ? "/" : pointer;
}

std::string DescribeJson(const nlohmann::json& value) {
    constexpr size_t kQuotedChars = 40;
    // The replace handler keeps a stray byte from throwing; the parser rejects them anyway.
    auto dump = [](const nlohmann::json& v) {
        return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    switch (value.type()) {
        case nlohmann::json::value_t::string: {
            const auto& s = value.get_ref<const std::string&>();
            if (s.size() <= kQuotedChars) return dump(value);
            size_t cut = kQuotedChars;
            // Steps back while the first dropped byte continues a character: if a two-byte
            // character fills bytes 39 and 40, cut goes from 40 to 39 and the whole character is
            // left out.
            while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80)
                --cut;  // whole UTF-8 characters
            std::string quoted = dump(nlohmann::json(s.substr(0, cut)));
            // The dumped text ends with its closing quote, so the dots go in just before it.
            quoted.insert(quoted.size() - 1, "...");
            return quoted;
        }
        case nlohmann::json::value_t::array:
            return value.size() == 1 ? "an array of 1" : "an array of " + std::to_string(value.size());
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return dump(value);
    }
}

}  // namespace sp

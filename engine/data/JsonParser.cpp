#include "engine/data/JsonParser.h"

#include <cmath>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/data/JsonText.h"

namespace sp {
namespace {

using Json = nlohmann::json;

// Builds the document from parser events. The stack holds the open containers,
// so the path of any value is known when it arrives and nesting is counted
// without recursion.
class DomBuilder {
public:
    DomBuilder(Json& root, std::string& error) : root_(root), error_(error) {}

    bool null() { return Put(Json(nullptr)); }
    bool boolean(bool v) { return Put(Json(v)); }
    bool number_integer(Json::number_integer_t v) { return Put(Json(v)); }
    bool number_unsigned(Json::number_unsigned_t v) { return Put(Json(v)); }
    bool number_float(Json::number_float_t v, const Json::string_t& text) {
        if (!std::isfinite(v)) return Fail(PathOfNext(), "number " + text + " is not finite");
        return Put(Json(v));
    }
    bool string(Json::string_t& v) { return Put(Json(std::move(v))); }
    bool binary(Json::binary_t&) { return Fail(PathOfNext(), "binary values are not JSON text"); }

    bool start_object(std::size_t) { return Open(Json::object()); }
    bool start_array(std::size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& k) {
        Frame& top = stack_.back();
        if (top.node->contains(k)) {
            // The two sections where a repeat means two definitions get a plainer word for it.
            std::string what = "duplicate key \"";
            if (stack_.size() == 2 && stack_[0].key == "templates") what = "duplicate template \"";
            if (stack_.size() == 2 && stack_[0].key == "values") what = "duplicate value \"";
            std::string path = PathBelowTop();
            return Fail(JsonPointerKey(path, k), what + k + "\"");
        }
        top.key = std::move(k);
        return true;
    }

    bool parse_error(std::size_t, const std::string& lastToken, const nlohmann::detail::exception& ex) {
        if (ex.id == 406)
            return Fail(PathOfNext(), "number " + lastToken + " is not finite");  // overflow, e.g. 1e999
        // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
        std::string_view what = ex.what();
        constexpr std::string_view kLead = "parse error at ";
        size_t at = what.find(kLead);
        error_ =
            at == std::string_view::npos ? std::string(what) : std::string(what.substr(at + kLead.size()));
        return false;
    }

private:
    struct Frame {
        Json* node;
        std::string key;  // objects: the key of the value being read
    };

    bool Fail(const std::string& path, const std::string& message) {
        error_ = std::string(JsonPointerForDisplay(path)) + ": " + message;
        return false;
    }

    // Pointer of the open containers, excluding the innermost one's current slot.
    std::string PathBelowTop() const {
        std::string path;
        for (size_t i = 0; i + 1 < stack_.size(); ++i) AppendSlot(path, stack_[i], true);
        return path;
    }
    // Pointer of the value about to be added to the innermost container.
    std::string PathOfNext() const {
        std::string path = PathBelowTop();
        if (!stack_.empty()) AppendSlot(path, stack_.back(), false);
        return path;
    }
    static void AppendSlot(std::string& path, const Frame& frame, bool childIsOpen) {
        if (frame.node->is_object()) {
            path = JsonPointerKey(path, frame.key);
        } else {
            size_t size = frame.node->size();
            path = JsonPointerIndex(path, childIsOpen && size > 0 ? size - 1 : size);
        }
    }

    // Adds a value where the parser is; returns its place in the document.
    Json* Insert(Json&& value) {
        if (stack_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Frame& top = stack_.back();
        if (top.node->is_object()) {
            auto& object = top.node->get_ref<Json::object_t&>();
            return &object.emplace(top.key, std::move(value))
                        .first->second;  // the key stays: paths below need it
        }
        auto& array = top.node->get_ref<Json::array_t&>();
        if (array.size() >= JsonParser::kMaxArrayLength) {
            Fail(PathOfNext(),
                 "array longer than " + std::to_string(JsonParser::kMaxArrayLength) + " elements");
            return nullptr;
        }
        array.push_back(std::move(value));
        return &array.back();
    }
    bool Put(Json&& value) { return Insert(std::move(value)) != nullptr; }
    bool Open(Json&& container) {
        if (stack_.size() >= JsonParser::kMaxDepth)
            return Fail(PathOfNext(),
                        "nested deeper than " + std::to_string(JsonParser::kMaxDepth) + " levels");
        Json* node = Insert(std::move(container));
        if (!node) return false;
        stack_.push_back({node, {}});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    Json& root_;
    std::string& error_;
    std::vector<Frame> stack_;
};

}  // namespace

bool JsonParser::Parse(std::string_view text, nlohmann::json& out, std::string& error) {
    error.clear();
    out = nullptr;
    DomBuilder builder(out, error);
    bool ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, /*strict=*/true,
                              /*ignore_comments=*/true);
    if (!ok && error.empty()) error = "unreadable JSON";
    return ok;
}

}  // namespace sp

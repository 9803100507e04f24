/*
 * Turns the fields of one JSON object into typed C++ values, with the same code serving two passes
 * chosen by mode_. A public read goes through Field, which finds the key and resolves a "$name",
 * then through a conversion that checks type and range. A failure goes to Fail, which keeps the
 * first message of the check pass, and the read returns its fallback or a plain default so the
 * caller can carry on. Object references are not filled here: ToRef queues a request or a binding
 * in a vector the caller passed in. RejectUnknownFields relies on the keys that earlier reads
 * recorded, so it has to run after them.
 */
#include "engine/data/FieldReader.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/data/JsonText.h"
#include "engine/data/SceneData.h"
#include "engine/data/TemplateRecipe.h"

namespace sp {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kColourExpected =
    "a colour: [r, g, b] or [r, g, b, a] with each in 0..1, or \"#RRGGBB\"";

// Gives -1 for a character that is not a hex digit, which ToColor tests for before it combines two
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The shortest text that reads back as `v`: 0.001, 1e+06, 64.
std::string ShortNumber(double v) {
    // The longest shortest-form double, such as -2.2250738585072014e-308, takes 24 characters, so
    // 32 are enough and to_string is only a fallback.
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(v);
}

}  // namespace

std::string Range::Describe(bool integer) const {
    auto text = [integer](double v) {
        // Integer bounds go through long long so that 64 prints as "64"; to_string on the double
        // would give "64.000000". A fractional bound would lose its fraction in the message,
        // though Contains still compares the full value.
        return integer ? std::to_string(static_cast<long long>(v)) : ShortNumber(v);
    };
    std::string what = integer ? "an integer " : "a number ";
    if (aboveMin) return what + "above " + text(min) + " and at most " + text(max);
    return what + "from " + text(min) + " to " + text(max);
}

// Keeps pointers to all the reference arguments, so they must outlive the reader. The error string
// may already hold a message, in which case failed() is true from the start and later messages are
// dropped.
FieldReader FieldReader::ForCheck(const nlohmann::json& object, const SceneData& data,
                                  const TemplateRecipe& recipe, std::string path, std::string& error,
                                  std::vector<detail::RefRequest>& requests, int refBase) {
    FieldReader r;
    r.mode_ = Mode::Check;
    r.refBase_ = refBase;
    r.object_ = &object;
    r.data_ = &data;
    r.recipe_ = &recipe;
    r.path_ = std::move(path);
    r.error_ = &error;
    r.requests_ = &requests;
    return r;
}

// Leaves error_ null and path_ empty, so failed() is false in this mode and Fail must return
// before it touches error_. The objects array is indexed by the recipe's node numbers, and it and
// the bindings vector must stay valid while references are read.
FieldReader FieldReader::ForBuild(const nlohmann::json& object, const SceneData& data,
                                  const TemplateRecipe& recipe, SceneObject* const* objects,
                                  std::vector<detail::RefBinding>& bindings, int refBase) {
    FieldReader r;
    r.mode_ = Mode::Build;
    r.refBase_ = refBase;
    r.object_ = &object;
    r.data_ = &data;
    r.recipe_ = &recipe;
    r.objects_ = objects;
    r.bindings_ = &bindings;
    return r;
}

bool FieldReader::Has(std::string_view key) const {
    return object_->find(key) != object_->end();
}

// Records the address of the key inside object_, not a copy of its text. The object must therefore
// not change between the reads and RejectUnknownFields. An absent key is ignored.
void FieldReader::MarkKnown(std::string_view key) {
    auto it = object_->find(key);
    if (it != object_->end()) readKeys_.push_back(&it.key());
}

// Compares key addresses, which is enough because reads and this loop walk the same object. It
// reports the first unread key and returns false; it also returns false without looking if a read
// has already failed, since that earlier message is the one that stands.
bool FieldReader::RejectUnknownFields(std::string_view forWhat) {
    if (failed()) return false;
    for (auto it = object_->begin(); it != object_->end(); ++it) {
        if (std::find(readKeys_.begin(), readKeys_.end(), &it.key()) != readKeys_.end()) continue;
        Fail(JsonPointerKey(path_, it.key()), "unknown field \"" + it.key() + "\" " + std::string(forWhat));
        return false;
    }
    return true;
}

// --- Lookup and messages ------------------------------------------------------

bool FieldReader::Field(std::string_view key, bool required, std::string_view expected, Found& out) {
    // Returns false both for an absent field and for one whose "$name" is unknown, so callers need
    // just one test before they convert. Only a missing required field or an unknown name records
    // an error; an absent optional field is silent. The Found holds a view of the caller's key,
    // which must outlive it.
    out = Found{};
    out.key = key;
    auto it = object_->find(key);
    if (it == object_->end()) {
        // The error points at the enclosing object, as there is no field to point at.
        if (required)
            Fail(path_,
                 "missing field \"" + std::string(key) + "\" (expected " + std::string(expected) + ")");
        return false;
    }
    // The key counts as known before its value is resolved or converted, so a field with a bad
    // value is not also reported as unknown.
    if (mode_ == Mode::Check) readKeys_.push_back(&it.key());
    return Resolve(*it, out);
}

// The caller must have checked that the value is an array and that index is below its size. The
// path is built from the field's key and index, so an element of an array that came from a "$name"
// is still reported at the field that used it. Each element may itself be a "$name".
bool FieldReader::Element(const Found& array, size_t index, Found& out) {
    out = Found{};
    out.key = array.key;
    out.index = index;
    return Resolve((*array.value)[index], out);
}

// Looks a name up once: if the value found is itself a string such as "$b", it is not followed
// further. Here "$speed" becomes the value stored under speed, while "$$speed" passes through with
// both signs for ToString to shorten.
bool FieldReader::Resolve(const nlohmann::json& raw, Found& out) {
    out.value = &raw;
    if (!raw.is_string()) return true;
    const std::string& s = raw.get_ref<const std::string&>();
    if (s.empty() || s[0] != '$' || (s.size() > 1 && s[1] == '$')) return true;
    std::string_view name = std::string_view(s).substr(1);
    const Json* value = data_->FindValue(name);
    if (!value) {
        Fail(PathOf(out), "unknown value \"" + s + "\"");
        return false;
    }
    out.value = value;
    out.valueName = name;
    return true;
}

std::string FieldReader::PathOf(const Found& at) const {
    std::string path = JsonPointerKey(path_, at.key);
    return at.index == kNoIndex ? path : JsonPointerIndex(path, at.index);
}

// In the build pass there is nowhere to put a message: a debug build stops at the assert, and a
// release build returns, leaving the read to give its fallback. In the check pass a later message
// never replaces the first, because later failures often follow from it.
void FieldReader::Fail(const std::string& path, const std::string& message) {
    if (mode_ == Mode::Build) {
        // Only a reader that reads differently from one run to the next gets here.
        assert(false &&
               "Scene data read differently at Instantiate than at load: read the same fields every time");
        return;
    }
    if (error_->empty()) *error_ = std::string(JsonPointerForDisplay(path)) + ": " + message;
}

// Describes the resolved value and adds the name it came from, so the reader of the message sees
// both the bad value and where to change it.
void FieldReader::FailExpected(const Found& at, std::string_view expected) {
    std::string message = "expected " + std::string(expected) + ", found " + DescribeJson(*at.value);
    if (!at.valueName.empty()) message += " (from $" + std::string(at.valueName) + ")";
    Fail(PathOf(at), message);
}

// --- Conversions ---------------------------------------------------------------

bool FieldReader::InRange(const Found& at, double v, const Range* range, bool integer) {
    if (!range || range->Contains(v)) return true;
    FailExpected(at, range->Describe(integer));
    return false;
}

// Writes out only on success, so a caller's default survives a failure.
bool FieldReader::ToFloat(const Found& at, float& out, const Range* range) {
    if (!at.value->is_number()) {
        FailExpected(at, "a number");
        return false;
    }
    double v = at.value->get<double>();
    // Refuses numbers such as 1e39 before the cast, as converting a double beyond the float range
    // is undefined.
    if (std::abs(v) > std::numeric_limits<float>::max()) {
        FailExpected(at, "a number within float range");
        return false;
    }
    // The limits are tested on the double, before rounding to float. With a maximum of 0.1, the
    // written 0.1 passes, whereas its float form is about 0.1000000015 and would be refused.
    if (!InRange(at, v, range, false)) return false;
    out = static_cast<float>(v);
    return true;
}

// Accepts whole numbers written as integers or as floats and refuses the rest rather than
// rounding: 3.0 gives 3, 3.5 fails as not whole, and 4294967295 fails the int limits. Like
// ToFloat, it writes out only on success.
bool FieldReader::ToInt(const Found& at, int& out, const Range* range) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const Json& v = *at.value;
    if (!v.is_number()) {
        FailExpected(at, "an integer");
        return false;
    }
    bool fits = false;
    // The unsigned test has to come first, because the library's is_number_integer is also true
    // for unsigned values.
    if (v.is_number_unsigned()) {
        // Compared as unsigned: past INT64_MAX a signed read would wrap.
        fits = v.get<uint64_t>() <= static_cast<uint64_t>(kMax);
    } else if (v.is_number_integer()) {
        fits = v.get<int64_t>() >= kMin && v.get<int64_t>() <= kMax;
    } else {
        double d = v.get<double>();  // 3.0 is a whole number too
        if (d != std::floor(d)) {
            FailExpected(at, "a whole number");
            return false;
        }
        fits = d >= kMin && d <= kMax;
    }
    if (!fits) {
        FailExpected(at, "an integer from -2147483648 to 2147483647");
        return false;
    }
    // Both casts are in range only because fits was checked above; an oversized double cast to int
    // would be undefined.
    int read = v.is_number_float() ? static_cast<int>(v.get<double>()) : static_cast<int>(v.get<int64_t>());
    if (!InRange(at, read, range, true)) return false;
    out = read;
    return true;
}

bool FieldReader::ToString(const Found& at, std::string& out) {
    if (!at.value->is_string()) {
        FailExpected(at, "a string");
        return false;
    }
    const std::string& s = at.value->get_ref<const std::string&>();
    // Drops one sign from the "$$" escape, so "$$5" gives "$5". A lone "$" never takes this
    // branch.
    out = s.size() > 1 && s[0] == '$' && s[1] == '$' ? s.substr(1) : s;
    return true;
}

// Needs exactly count elements and room for as many floats in out. Elements are written as they
// pass, so a failure at the third leaves the first two changed; callers must discard the buffer
// when this returns false.
bool FieldReader::ToVector(const Found& at, size_t count, std::string_view expected, float* out,
                           const Range* each) {
    if (!at.value->is_array() || at.value->size() != count) {
        FailExpected(at, expected);
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        Found element;
        if (!Element(at, i, element) || !ToFloat(element, out[i], each)) return false;
    }
    return true;
}

// Fills a local array first and assigns out only when every channel is good. The alpha slot starts
// at 1, so three channels give an opaque colour.
bool FieldReader::ToColor(const Found& at, glm::vec4& out) {
    const Json& v = *at.value;
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#';
        float channels[4] = {0, 0, 0, 1};
        // Sizes 7 and 9 leave an even number of digits after the '#', so s[i + 1] stays inside the
        // string. Index i runs 1, 3, 5, 7 and i / 2 gives channels 0 to 3: "#FF8000" gives 255/255
        // = 1, 128/255 = about 0.502, then 0, with alpha left at 1.
        for (size_t i = 1; ok && i < s.size(); i += 2) {
            int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
            ok = hi >= 0 && lo >= 0;
            if (ok) channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        if (!ok) {
            FailExpected(at, kColourExpected);
            return false;
        }
        out = {channels[0], channels[1], channels[2], channels[3]};
        return true;
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4)) {
        FailExpected(at, kColourExpected);
        return false;
    }
    float channels[4] = {0, 0, 0, 1};
    for (size_t i = 0; i < v.size(); ++i) {
        // Going through Element lets one channel be a "$name", and makes the error name that
        // channel's index instead of the whole colour.
        Found element;
        if (!Element(at, i, element)) return false;
        if (!element.value->is_number() ||
            !(element.value->get<double>() >= 0 && element.value->get<double>() <= 1)) {
            FailExpected(element, "a colour channel from 0 to 1");
            return false;
        }
        channels[i] = element.value->get<float>();
    }
    out = {channels[0], channels[1], channels[2], channels[3]};
    return true;
}

// --- Scalars -------------------------------------------------------------------

float FieldReader::ReadFloat(std::string_view key, const float* fallback, const Range* range) {
    float otherwise = fallback ? *fallback : 0;
    Found at;
    float v = otherwise;
    if (Field(key, fallback == nullptr, "a number", at) && !ToFloat(at, v, range)) v = otherwise;
    return v;
}

float FieldReader::Float(std::string_view key) {
    return ReadFloat(key, nullptr, nullptr);
}
float FieldReader::Float(std::string_view key, float fallback) {
    return ReadFloat(key, &fallback, nullptr);
}
float FieldReader::Float(std::string_view key, Range range) {
    return ReadFloat(key, nullptr, &range);
}
float FieldReader::Float(std::string_view key, float fallback, Range range) {
    return ReadFloat(key, &fallback, &range);
}

// Follows ReadFloat: a null fallback means required, with 0 as the result when the read fails.
int FieldReader::ReadInt(std::string_view key, const int* fallback, const Range* range) {
    int otherwise = fallback ? *fallback : 0;
    Found at;
    int v = otherwise;
    if (Field(key, fallback == nullptr, "an integer", at) && !ToInt(at, v, range)) v = otherwise;
    return v;
}

int FieldReader::Int(std::string_view key) {
    return ReadInt(key, nullptr, nullptr);
}
int FieldReader::Int(std::string_view key, int fallback) {
    return ReadInt(key, &fallback, nullptr);
}
int FieldReader::Int(std::string_view key, Range range) {
    return ReadInt(key, nullptr, &range);
}
int FieldReader::Int(std::string_view key, int fallback, Range range) {
    return ReadInt(key, &fallback, &range);
}

bool FieldReader::Bool(std::string_view key) {
    return ReadBool(key, nullptr);
}

bool FieldReader::Bool(std::string_view key, bool fallback) {
    return ReadBool(key, &fallback);
}

// Only JSON true and false pass; 0, 1 and "true" are refused, not converted.
bool FieldReader::ReadBool(std::string_view key, const bool* fallback) {
    bool otherwise = fallback ? *fallback : false;
    Found at;
    if (!Field(key, fallback == nullptr, "true or false", at)) return otherwise;
    if (!at.value->is_boolean()) {
        FailExpected(at, "true or false");
        return otherwise;
    }
    return at.value->get<bool>();
}

std::string FieldReader::String(std::string_view key) {
    Found at;
    std::string v;
    if (Field(key, true, "a string", at)) ToString(at, v);
    return v;
}

std::string FieldReader::String(std::string_view key, std::string_view fallback) {
    Found at;
    std::string v;
    // An empty string in the data is a valid value and is returned as such; the fallback applies
    // only when the field is absent or unreadable.
    if (!Field(key, false, "a string", at) || !ToString(at, v)) v = std::string(fallback);
    return v;
}

int FieldReader::Choice(std::string_view key, std::initializer_list<std::string_view> options) {
    assert(options.size() > 0 && "Choice needs at least one option");
    // A failed required read gives 0, the first option, so the result is still a valid index into
    // the options. The assert above guards that.
    return ReadChoice(key, options, nullptr, 0);
}

int FieldReader::Choice(std::string_view key, std::initializer_list<std::string_view> options, int fallback) {
    assert(options.size() > 0 && "Choice needs at least one option");
    return ReadChoice(key, options, &fallback, fallback);
}

int FieldReader::OneOf(std::string_view key, const std::vector<std::string>& options) {
    // With an option list that may be empty, no index is sure to be valid, so failure gives -1 and
    // callers must not index with the result unchecked.
    return ReadChoice(key, options, nullptr, -1);
}

template <class Options>
int FieldReader::ReadChoice(std::string_view key, const Options& options, const int* fallback,
                            int otherwise) {
    // Matches the string exactly, including case, and returns the position of the first equal
    // option. The order of the options is therefore part of the caller's contract: reordering them
    // changes the number returned for the same data.
    Found at;
    std::string expected;
    // The list of names serves only messages, so the build pass skips making it. Options red and
    // blue give: one of "red", "blue".
    if (mode_ == Mode::Check) {
        expected = options.size() == 0 ? "a name, but none is defined" : "one of ";
        bool first = true;
        for (std::string_view option : options) {
            expected += (first ? "\"" : ", \"") + std::string(option) + "\"";
            first = false;
        }
    }
    if (!Field(key, fallback == nullptr, expected, at)) return otherwise;
    if (at.value->is_string()) {
        const std::string& s = at.value->get_ref<const std::string&>();
        int index = 0;
        for (std::string_view option : options) {
            if (s == option) return index;
            ++index;
        }
    }
    FailExpected(at, expected);
    return otherwise;
}

glm::vec2 FieldReader::Vec2(std::string_view key) {
    return ReadVec2(key, nullptr);
}

glm::vec2 FieldReader::Vec2(std::string_view key, glm::vec2 fallback) {
    return ReadVec2(key, &fallback);
}

glm::vec2 FieldReader::ReadVec2(std::string_view key, const glm::vec2* fallback) {
    glm::vec2 otherwise = fallback ? *fallback : glm::vec2(0);
    Found at;
    float xy[2];
    // The buffer is read only after ToVector succeeds, since it starts uninitialised and may be
    // partly filled on failure.
    if (!Field(key, fallback == nullptr, "[x, y]", at) || !ToVector(at, 2, "[x, y]", xy)) return otherwise;
    return {xy[0], xy[1]};
}

glm::vec3 FieldReader::Vec3(std::string_view key) {
    return ReadVec3(key, nullptr);
}

glm::vec3 FieldReader::Vec3(std::string_view key, glm::vec3 fallback) {
    return ReadVec3(key, &fallback);
}

glm::vec3 FieldReader::Vec3(std::string_view key, glm::vec3 fallback, Range each) {
    return ReadVec3(key, &fallback, &each);
}

// The optional range applies to each component separately, so one component outside it rejects the
// whole vector and the fallback is returned.
glm::vec3 FieldReader::ReadVec3(std::string_view key, const glm::vec3* fallback, const Range* each) {
    glm::vec3 otherwise = fallback ? *fallback : glm::vec3(0);
    Found at;
    float xyz[3];
    if (!Field(key, fallback == nullptr, "[x, y, z]", at) || !ToVector(at, 3, "[x, y, z]", xyz, each))
        return otherwise;
    return {xyz[0], xyz[1], xyz[2]};
}

glm::vec4 FieldReader::Color(std::string_view key) {
    Found at;
    glm::vec4 v{0, 0, 0, 1};
    if (Field(key, true, "a colour", at) && !ToColor(at, v)) v = glm::vec4{0, 0, 0, 1};
    return v;
}

glm::vec4 FieldReader::Color(std::string_view key, glm::vec4 fallback) {
    Found at;
    glm::vec4 v = fallback;
    if (Field(key, false, "a colour", at) && !ToColor(at, v)) v = fallback;
    return v;
}

// --- Arrays --------------------------------------------------------------------

template <class V, class Convert>
std::vector<V> FieldReader::ReadArray(std::string_view key, const std::vector<V>* fallback,
                                      std::string_view expected, Convert convert) {
    // All or nothing: a single bad element discards those already converted and gives the
    // fallback, or an empty vector when there is none. A field written as [] is a success and
    // gives an empty vector, not the fallback. The vector is sized up front so that convert can
    // write straight into each slot.
    Found at;
    if (!Field(key, fallback == nullptr, expected, at)) return fallback ? *fallback : std::vector<V>{};
    if (!at.value->is_array()) {
        FailExpected(at, expected);
        return fallback ? *fallback : std::vector<V>{};
    }
    std::vector<V> out(at.value->size());
    for (size_t i = 0; i < out.size(); ++i) {
        Found element;
        if (!Element(at, i, element) || !convert(element, out[i]))
            return fallback ? *fallback : std::vector<V>{};
    }
    return out;
}

std::vector<float> FieldReader::FloatArray(std::string_view key) {
    return ReadArray<float>(key, nullptr, "an array of numbers",
                            [this](const Found& at, float& v) { return ToFloat(at, v); });
}

std::vector<float> FieldReader::FloatArray(std::string_view key, std::vector<float> fallback) {
    return ReadArray<float>(key, &fallback, "an array of numbers",
                            [this](const Found& at, float& v) { return ToFloat(at, v); });
}

std::vector<int> FieldReader::IntArray(std::string_view key) {
    return ReadArray<int>(key, nullptr, "an array of integers",
                          [this](const Found& at, int& v) { return ToInt(at, v); });
}

std::vector<int> FieldReader::IntArray(std::string_view key, std::vector<int> fallback) {
    return ReadArray<int>(key, &fallback, "an array of integers",
                          [this](const Found& at, int& v) { return ToInt(at, v); });
}

std::vector<std::string> FieldReader::StringArray(std::string_view key) {
    return ReadArray<std::string>(key, nullptr, "an array of strings",
                                  [this](const Found& at, std::string& v) { return ToString(at, v); });
}

std::vector<std::string> FieldReader::StringArray(std::string_view key, std::vector<std::string> fallback) {
    return ReadArray<std::string>(key, &fallback, "an array of strings",
                                  [this](const Found& at, std::string& v) { return ToString(at, v); });
}

// --- Template references ---------------------------------------------------------

const Template* FieldReader::ToTemplate(const Found& at) {
    // Returns null after recording an error, either for a wrong form or for a name the data lacks.
    // A bare "#" counts as a wrong form because it is shorter than two characters. The lookup uses
    // the name without its '#'.
    const Json& v = *at.value;
    if (!v.is_string() || v.get_ref<const std::string&>().size() < 2 ||
        v.get_ref<const std::string&>()[0] != '#') {
        FailExpected(at, "a template reference \"#Name\"");
        return nullptr;
    }
    const std::string& s = v.get_ref<const std::string&>();
    const Template* t = data_->Find(std::string_view(s).substr(1));
    if (!t) Fail(PathOf(at), "unknown template \"" + s + "\"");
    return t;
}

const Template* FieldReader::ReadTemplate(std::string_view key, bool required) {
    Found at;
    if (!Field(key, required, "a template reference \"#Name\"", at)) return nullptr;
    return ToTemplate(at);
}

std::vector<const Template*> FieldReader::ReadTemplateArray(std::string_view key, bool required) {
    // Passing the empty vector as fallback makes the field optional; null makes it required. It is
    // a local, which is enough because ReadArray copies it before returning.
    const std::vector<const Template*> none;
    return ReadArray<const Template*>(key, required ? nullptr : &none,
                                      "an array of template references \"#Name\"",
                                      [this](const Found& at, const Template*& v) {
                                          v = ToTemplate(at);
                                          // Treating null as a failed conversion means the
                                          // returned array never holds a null entry.
                                          return v != nullptr;
                                      });
}

const Template* FieldReader::TemplateRef(std::string_view key) {
    return ReadTemplate(key, true);
}
const Template* FieldReader::OptionalTemplateRef(std::string_view key) {
    return ReadTemplate(key, false);
}
std::vector<const Template*> FieldReader::TemplateRefArray(std::string_view key) {
    return ReadTemplateArray(key, true);
}
std::vector<const Template*> FieldReader::OptionalTemplateRefArray(std::string_view key) {
    return ReadTemplateArray(key, false);
}

// --- Rules -------------------------------------------------------------------------

void FieldReader::Require(bool ok, std::string_view key, std::string_view expected) {
    // After an earlier failure the fields hold fallbacks, so a broken rule would say nothing about
    // the data; it is skipped.
    if (ok || mode_ != Mode::Check || failed()) return;
    auto it = object_->find(key);
    // A rule can be broken by a field left out, when its fallback clashes with another field.
    // There is no written value to quote, so the message says the default was found.
    if (it == object_->end()) {
        Fail(JsonPointerKey(path_, key), "expected " + std::string(expected) + ", found the default");
        return;
    }
    Found at;
    at.key = key;
    // Resolving again makes the message show the value behind a "$name" and not the name alone.
    if (Resolve(*it, at)) FailExpected(at, expected);
}

// --- Object references -----------------------------------------------------------

void FieldReader::ReadRef(std::string_view key, bool required, void* out, detail::RefTarget target) {
    Found at;
    if (Field(key, required, "an object reference \"@path/in/tree\"", at)) ToRef(at, out, target);
}

// Returns 0 for an absent field, a wrong type and an empty array alike, so the caller's loop over
// the elements simply does not run.
size_t FieldReader::RefArraySize(std::string_view key, bool required) {
    Found at;
    if (!Field(key, required, "an array of object references \"@path/in/tree\"", at)) return 0;
    if (!at.value->is_array()) {
        FailExpected(at, "an array of object references \"@path/in/tree\"");
        return 0;
    }
    return at.value->size();
}

void FieldReader::ReadRefElement(std::string_view key, size_t index, void* out, detail::RefTarget target) {
    // RefArraySize found and sized the array; only its elements remain to check.
    auto it = object_->find(key);
    if (it == object_->end()) return;
    Found array, element;
    array.key = key;
    // The array is resolved again because the whole list may be a "$name". The index must be below
    // the size that RefArraySize returned.
    if (!Resolve(*it, array) || !Element(array, index, element)) return;
    element.key = key;
    ToRef(element, out, target);
}

// Records no error and does not mark the key as read, so the field still needs its own reference
// read to count as known.
int FieldReader::RefChildCount(std::string_view key) const {
    auto it = object_->find(key);
    if (it == object_->end() || !it->is_string()) return -1;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty() || text[0] != '@') return -1;
    int node = recipe_->FindNode(std::string_view(text).substr(1), refBase_);
    if (node < 0) return -1;
    int children = 0;
    // The comparison adds 1 or 0 per node, and counts direct children only. If nodes 2, 3 and 5
    // have parent 1 and node 4 has parent 3, the count for node 1 is 3.
    for (const auto& plan : recipe_->nodes) children += plan.parent == node;
    return children;
}

void FieldReader::ToRef(const Found& at, void* out, detail::RefTarget target) {
    const Json& v = *at.value;
    if (!v.is_string() || v.get_ref<const std::string&>().empty() ||
        v.get_ref<const std::string&>()[0] != '@') {
        FailExpected(at, "an object reference \"@path/in/tree\"");
        return;
    }
    const std::string& text = v.get_ref<const std::string&>();
    // The path is searched from refBase_, without its '@', and the result is an index into the
    // recipe's nodes, which the build pass uses again for objects_.
    int node = recipe_->FindNode(std::string_view(text).substr(1), refBase_);
    if (node < 0) {
        Fail(PathOf(at), "no object \"" + text.substr(1) + "\" in template \"" +
                             recipe_->nodes[static_cast<size_t>(refBase_)].templateKey + "\"");
        return;
    }
    if (mode_ == Mode::Check) {
        // A reference to a plain object is fully checked once its node is found. One to a
        // component type must wait, so it is queued with its path and text for a later message.
        // The handle is not written in this pass.
        if (target.matches) requests_->push_back({node, target, PathOf(at), text});
        return;
    }
    // Stores the raw address of the caller's handle, so that handle must not move or be destroyed
    // until the binding is applied. Growing a vector of handles after this point would leave the
    // address dangling.
    bindings_->push_back({objects_[node], out, target.assign});
}

}  // namespace sp

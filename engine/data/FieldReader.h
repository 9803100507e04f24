// Typed, validating reads of one component's JSON fields, for the readers given
// to ComponentRegistry::Register. Every field may be written as "$name" to use a
// tuning value from the data's "values" (a literal string starting with '$' is
// written "$$..."). At load a bad read records the first error, naming the JSON
// path and what was expected, and returns the fallback; at Instantiate the same
// reads cannot fail, because the load already ran them.
//
// Content rules live where the field is read, so a Release build checks them too:
//   - a number's limits go in the read: f.Int("particleCount", 0, Range::From(0, 256)),
//     f.Float("ballSpawnDelay", Range::Above(0, 3600));
//   - a rule between fields of one component goes right after the reads:
//     f.Require(p.maxStackCount <= slots, "maxStackCount", "at most one per stack slot");
//   - a rule that needs another component or template goes in a rule registered
//     beside the type (ComponentRegistry::AddRule, see ContentCheck.h).
// Each fails the load with "<file>: <JSON path>: expected ..., found ...".
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <nlohmann/json_fwd.hpp>

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace sp {

class SceneData;
struct Template;
struct TemplateRecipe;

namespace detail {
// How an object reference fills its handle: the target object itself, or its first component of a type.
struct RefTarget {
    bool (*matches)(const Component& candidate) = nullptr;  // null: the object itself
    void (*assign)(void* out, SceneObject& target) = nullptr;
    const std::type_info* type = nullptr;
};
// At load: checked once every component of the tree has its scratch instance.
struct RefRequest {
    int node;
    RefTarget target;
    std::string path;  // JSON pointer of the reference, for the message
    std::string text;  // "@model/mesh"
};
// At Instantiate: filled once every component of the new tree exists.
struct RefBinding {
    SceneObject* target;
    void* out;
    void (*assign)(void* out, SceneObject& target);
};
}  // namespace detail

// The numbers a field accepts: min..max, or with `aboveMin` everything above min up
// to max. Counts are bounded so a typo cannot allocate gigabytes, sizes and masses so
// the physics library stays in its range.
struct Range {
    double min = 0;
    double max = 0;
    bool aboveMin = false;

    static constexpr Range From(double min, double max) { return {min, max, false}; }
    static constexpr Range Above(double min, double max) { return {min, max, true}; }
    constexpr bool Contains(double v) const { return (aboveMin ? v > min : v >= min) && v <= max; }
    // "an integer from 1 to 64", "a number above 0 and at most 3600"
    std::string Describe(bool integer) const;
};

class FieldReader {
public:
    // True during the load-time check, where the component is a detached scratch instance.
    bool checking() const { return mode_ == Mode::Check; }
    // Whether the field is written. Only a read makes it a known field.
    bool Has(std::string_view key) const;

    // The one-argument forms need the field; the others give the fallback when it is absent.
    float Float(std::string_view key);
    float Float(std::string_view key, float fallback);
    float Float(std::string_view key, Range range);
    float Float(std::string_view key, float fallback, Range range);
    int Int(std::string_view key);  // a whole number, -2^31 .. 2^31-1
    int Int(std::string_view key, int fallback);
    int Int(std::string_view key, Range range);
    int Int(std::string_view key, int fallback, Range range);
    bool Bool(std::string_view key);
    bool Bool(std::string_view key, bool fallback);
    std::string String(std::string_view key);
    std::string String(std::string_view key, std::string_view fallback);
    // The index of the field's string among `options` ({"red", "blue"}: "blue" -> 1).
    int Choice(std::string_view key, std::initializer_list<std::string_view> options);
    int Choice(std::string_view key, std::initializer_list<std::string_view> options, int fallback);
    // The same over options known only at run time; -1 when the field is not one of them.
    int OneOf(std::string_view key, const std::vector<std::string>& options);
    glm::vec2 Vec2(std::string_view key);  // [x, y]
    glm::vec2 Vec2(std::string_view key, glm::vec2 fallback);
    glm::vec3 Vec3(std::string_view key);  // [x, y, z]
    glm::vec3 Vec3(std::string_view key, glm::vec3 fallback);
    glm::vec3 Vec3(std::string_view key, glm::vec3 fallback, Range each);  // every component in range
    // [r, g, b] or [r, g, b, a] with each in 0..1, or "#RRGGBB" / "#RRGGBBAA"; alpha is 1 unless given.
    glm::vec4 Color(std::string_view key);
    glm::vec4 Color(std::string_view key, glm::vec4 fallback);
    std::vector<float> FloatArray(std::string_view key);
    std::vector<float> FloatArray(std::string_view key, std::vector<float> fallback);
    std::vector<int> IntArray(std::string_view key);
    std::vector<int> IntArray(std::string_view key, std::vector<int> fallback);
    std::vector<std::string> StringArray(std::string_view key);
    std::vector<std::string> StringArray(std::string_view key, std::vector<std::string> fallback);

    // "@path/to/child" below the template's root ("@" alone is the root). `out` is a
    // Ref<SceneObject>, or a Ref to a component type that the target object must
    // have in the data; it is filled once the whole tree is built. The optional forms
    // leave `out` empty (arrays: cleared) when the field is absent.
    template <class T>
    void ObjectRef(std::string_view key, Ref<T>& out) {
        ReadRef(key, true, &out, TargetOf<T>());
    }
    template <class T>
    void OptionalObjectRef(std::string_view key, Ref<T>& out) {
        ReadRef(key, false, &out, TargetOf<T>());
    }
    template <class T>
    void ObjectRefArray(std::string_view key, std::vector<Ref<T>>& out) {
        ReadRefArray(key, true, out);
    }
    template <class T>
    void OptionalObjectRefArray(std::string_view key, std::vector<Ref<T>>& out) {
        ReadRefArray(key, false, out);
    }

    // How many children the object named by the reference field `key` has in the template
    // ("@seats" with three seats: 3); -1 when the field is absent or names no object. The
    // reference itself is read (and checked) by the ObjectRef forms; this only counts.
    int RefChildCount(std::string_view key) const;

    // "#TemplateName": another template of the loaded data (any file). The optional
    // forms give nullptr (arrays: empty) when the field is absent.
    const Template* TemplateRef(std::string_view key);
    const Template* OptionalTemplateRef(std::string_view key);
    std::vector<const Template*> TemplateRefArray(std::string_view key);
    std::vector<const Template*> OptionalTemplateRefArray(std::string_view key);

    // A rule between the fields just read: when `ok` is false the load fails at `key`
    // with "expected <expected>, found <its value>". Does nothing at Instantiate.
    void Require(bool ok, std::string_view key, std::string_view expected);

private:
    friend class SceneLoader;
    friend struct TemplateRecipe;

    enum class Mode { Check, Build };
    static constexpr size_t kNoIndex = static_cast<size_t>(-1);

    // A field (or one element of an array field) after any "$name" is looked up.
    struct Found {
        const nlohmann::json* value = nullptr;
        std::string_view key;
        size_t index = kNoIndex;
        std::string_view valueName;  // the "$name" it came from, if any
    };

    FieldReader() = default;
    static FieldReader ForCheck(const nlohmann::json& object, const SceneData& data,
                                const TemplateRecipe& recipe, std::string path, std::string& error,
                                std::vector<detail::RefRequest>& requests, int refBase = 0);
    static FieldReader ForBuild(const nlohmann::json& object, const SceneData& data,
                                const TemplateRecipe& recipe, SceneObject* const* objects,
                                std::vector<detail::RefBinding>& bindings, int refBase = 0);

    // Loader side: a field handled outside the reader, the unknown-field check, the first error.
    void MarkKnown(std::string_view key);
    bool RejectUnknownFields(std::string_view forWhat);
    bool failed() const { return error_ && !error_->empty(); }

    bool Field(std::string_view key, bool required, std::string_view expected, Found& out);
    bool Element(const Found& array, size_t index, Found& out);
    bool Resolve(const nlohmann::json& raw, Found& out);
    std::string PathOf(const Found& at) const;
    void Fail(const std::string& path, const std::string& message);
    void FailExpected(const Found& at, std::string_view expected);

    bool ToFloat(const Found& at, float& out, const Range* range = nullptr);
    bool ToInt(const Found& at, int& out, const Range* range = nullptr);
    bool InRange(const Found& at, double v, const Range* range, bool integer);
    float ReadFloat(std::string_view key, const float* fallback, const Range* range);
    int ReadInt(std::string_view key, const int* fallback, const Range* range);
    bool ToString(const Found& at, std::string& out);
    bool ToVector(const Found& at, size_t count, std::string_view expected, float* out,
                  const Range* each = nullptr);
    bool ToColor(const Found& at, glm::vec4& out);
    bool ReadBool(std::string_view key, const bool* fallback);
    glm::vec2 ReadVec2(std::string_view key, const glm::vec2* fallback);
    glm::vec3 ReadVec3(std::string_view key, const glm::vec3* fallback, const Range* each = nullptr);
    template <class Options>
    int ReadChoice(std::string_view key, const Options& options, const int* fallback, int otherwise);
    template <class V, class Convert>
    std::vector<V> ReadArray(std::string_view key, const std::vector<V>* fallback, std::string_view expected,
                             Convert convert);
    const Template* ReadTemplate(std::string_view key, bool required);
    const Template* ToTemplate(const Found& at);
    std::vector<const Template*> ReadTemplateArray(std::string_view key, bool required);

    // References: the array forms size `out` first so the handles stay put until bound.
    size_t RefArraySize(std::string_view key, bool required);
    void ReadRef(std::string_view key, bool required, void* out, detail::RefTarget target);
    void ReadRefElement(std::string_view key, size_t index, void* out, detail::RefTarget target);
    void ToRef(const Found& at, void* out, detail::RefTarget target);
    template <class T>
    void ReadRefArray(std::string_view key, bool required, std::vector<Ref<T>>& out) {
        out.clear();
        out.resize(RefArraySize(key, required));
        for (size_t i = 0; i < out.size(); ++i) ReadRefElement(key, i, &out[i], TargetOf<T>());
    }
    template <class T>
    static detail::RefTarget TargetOf() {
        static_assert(std::is_same_v<T, SceneObject> || std::is_base_of_v<Component, T>,
                      "An object reference fills a Ref<SceneObject> or a Ref to a component type");
        detail::RefTarget target;
        target.type = &typeid(T);
        target.assign = [](void* out, SceneObject& object) {
            if constexpr (std::is_same_v<T, SceneObject>)
                *static_cast<Ref<T>*>(out) = Ref<T>(&object);
            else
                *static_cast<Ref<T>*>(out) = Ref<T>(object.GetComponent<T>());
        };
        if constexpr (!std::is_same_v<T, SceneObject>)
            target.matches = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        return target;
    }

    Mode mode_ = Mode::Build;
    const nlohmann::json* object_ = nullptr;
    const SceneData* data_ = nullptr;
    const TemplateRecipe* recipe_ = nullptr;
    int refBase_ = 0;  // node "@" paths start from
    // Check mode.
    std::string path_;  // JSON pointer of object_
    std::string* error_ = nullptr;
    std::vector<detail::RefRequest>* requests_ = nullptr;
    std::vector<const std::string*> readKeys_;  // keys of object_ that a read asked for
    // Build mode.
    SceneObject* const* objects_ = nullptr;  // the new tree, by node index
    std::vector<detail::RefBinding>* bindings_ = nullptr;
};

}  // namespace sp

/*
 * Loads content by handing each request to a temporary SceneLoader, and answers lookups by name
 * from the loaded templates and values. Lookups change nothing, and an unknown name gives null or
 * a fallback, except in Get, which treats it as a mistake in the content.
 */
#include "engine/data/SceneData.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "engine/data/SceneLoader.h"
#include "engine/data/TemplateRecipe.h"

namespace sp {

SceneData::SceneData() = default;
SceneData::~SceneData() = default;

LoadResult SceneData::LoadFile(const std::string& path, const ComponentRegistry& registry,
                               const LoadOptions& options) {
    return SceneLoader(registry, options).LoadFile(path);
}

LoadResult SceneData::LoadString(std::string_view text, const std::string& nameForMessages,
                                 const ComponentRegistry& registry, const LoadOptions& options) {
    return SceneLoader(registry, options).LoadText(text, nameForMessages);
}

const Template* SceneData::Find(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : &it->second.recipeTemplate;
}

const Template& SceneData::Get(std::string_view name) const {
    // With asserts compiled out, an unknown name yields this shared empty template; being static,
    // it outlives the call that returns a reference to it.
    static const Template kNone;
    const Template* t = Find(name);
    assert(t && "No template of that name: check the key under \"templates\" in the content files");
    return t ? *t : kNone;
}

std::vector<std::string> SceneData::TemplateNames() const {
    std::vector<std::string> names;
    names.reserve(templates_.size());
    for (const auto& [name, entry] : templates_) names.push_back(name);
    return names;
}

const nlohmann::json* SceneData::FindValue(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : it->second.value;
}

float SceneData::Number(std::string_view name, float fallback) const {
    const nlohmann::json* v = FindValue(name);
    // A missing name and a value of another type both give the fallback: the string "12" is not
    // converted.
    return v && v->is_number() ? v->get<float>() : fallback;
}

void FailSceneData(const std::string& message) {
    std::fputs(("error: " + message + "\n").c_str(), stderr);
    // Ends the process, so callers need no error path after it; their local objects are not
    // destroyed.
    std::exit(2);
}

}  // namespace sp

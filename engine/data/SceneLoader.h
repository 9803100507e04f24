// Reads scene data files into a SceneData and checks all of it (syntax, includes,
// values, every object, every component's fields and references) before handing
// it over, so a load gives either everything or one error and nothing else.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/data/ContentCheck.h"
#include "engine/data/SceneData.h"

namespace sp {

class ComponentRegistry;
struct TemplateRecipe;

class SceneLoader {
public:
    static constexpr size_t kMaxIncludeDepth = 16;  // files open inside each other

    SceneLoader(const ComponentRegistry& registry, const LoadOptions& options);

    LoadResult LoadFile(const std::string& path);
    LoadResult LoadText(std::string_view text, const std::string& name);

private:
    struct PendingComponent {
        std::string file;  // where it is written (a used template may live in another file)
        int node;
        const nlohmann::json* fields;
        std::string path;  // JSON pointer of the component's object
    };
    struct PendingTemplate {
        std::string name;
        const nlohmann::json* node;
        std::string file;
        std::string path;  // JSON pointer, "/templates/<name>"
        SceneData::Entry* entry;
        std::vector<PendingComponent> components;  // found while the objects are compiled
        // As read at load, kept until the content rules have run; parallel to `components`.
        std::vector<ContentCheck::Checked> checked;
    };

    LoadResult Finish(bool ok);
    bool ReadFile(const std::string& path, std::string& text) const;
    bool LoadDocument(const std::string& file, std::string_view text);
    bool LoadIncludes(const std::string& file, const nlohmann::json& list);
    bool AddValues(const std::string& file, const nlohmann::json& values);
    bool AddTemplates(const std::string& file, const nlohmann::json& templates);
    bool CompileAll();
    bool CompileNode(const std::string& file, const nlohmann::json& node, const std::string& path, int parent,
                     const std::string& defaultName, TemplateRecipe& recipe,
                     std::vector<PendingComponent>& components, int refBase = -1);
    // A child written {"use": "#Template", ...}: that template's tree, placed here.
    bool CompileUse(const std::string& file, const nlohmann::json& node, const std::string& path, int parent,
                    TemplateRecipe& recipe, std::vector<PendingComponent>& components);
    // A use's "set": fields of the placed tree's components, merged over the template's.
    bool ApplySet(const std::string& file, const nlohmann::json& set, const std::string& path, int root,
                  const TemplateRecipe& recipe, std::vector<PendingComponent>& components,
                  size_t firstComponent);
    std::vector<std::string> useStack_;  // templates being inlined, to refuse a use cycle
    bool CheckComponents(PendingTemplate& pending);
    bool RunContentRules();

    // "<file>: <path>: <message>"; the second form takes "<path>: <message>" whole.
    bool Fail(const std::string& file, std::string_view path, const std::string& message);
    bool Fail(const std::string& file, const std::string& located);

    const ComponentRegistry& registry_;
    const LoadOptions& options_;
    std::unique_ptr<SceneData> data_;
    std::vector<std::string> includeStack_;  // files being read, outermost first
    std::set<std::string> seenFiles_;
    std::vector<PendingTemplate> pending_;
    std::set<std::string, std::less<>> layers_;
    std::string error_;
};

}  // namespace sp

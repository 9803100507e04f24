/*
 * Loads scene JSON in passes that each stop at the first failure. Documents are parsed depth first
 * through their includes, and their values and templates are registered in the SceneData under
 * construction. Only then are the templates' object trees flattened into recipes, with used
 * templates copied in place and components queued. Next the queued components are read into
 * scratch instances, and last the content rules run over those instances. The pending list ties
 * the passes together: it points into the parsed documents and the template map, so both must keep
 * their addresses. The finishing step moves the data or the error out, so one loader serves one
 * load.
 */
#include "engine/data/SceneLoader.h"

#include <cxxabi.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/FieldReader.h"
#include "engine/data/JsonParser.h"
#include "engine/data/JsonText.h"
#include "engine/data/TemplateRecipe.h"

namespace sp {
namespace {

using Json = nlohmann::json;

constexpr std::string_view kObjectFields =
    "(an object has name, active, tag, layer, position, rotation, scale, components and children)";
// Tag, layer, components and children are left out because a placed copy takes them from its
// template; "set" is the way to alter component fields.
constexpr std::string_view kUseFields =
    "(a used template takes name, use, active, position, rotation, scale and set)";
// Compared with useStack_.size() before a push, so 16 templates may be open inside each other and
// a 17th nested use is refused.
constexpr size_t kMaxUseDepth = 16;
// An object's pose stays where floats and the physics library keep their footing (a
// ball scaled by 1e15 corrupts the physics library's heap).
constexpr Range kPosition = Range::From(-1e6, 1e6);
// Zero and negative scales lie inside the range; only the magnitude is bounded.
constexpr Range kScale = Range::From(-1e4, 1e4);

// Works on the text alone and never touches the disk, so "a/../b.json" and "b.json" become the
// same name. seenFiles_ and includeStack_ compare names as strings and depend on this form.
// "(text)" has no parent folder, so includes of unnamed text are taken relative to the working
// directory.
std::string NormalFileName(const std::string& name) {
    if (name.empty()) return "(text)";
    return std::filesystem::path(name).lexically_normal().generic_string();
}

// "sp::(anonymous namespace)::Spinner" -> "Spinner", for messages.
std::string ShortTypeName(const std::type_info& type) {
    // __cxa_demangle allocates its result with malloc, hence the free below, which accepts null.
    // If demangling fails, the raw type name is used.
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Names with template arguments stay whole: cutting "Foo<a::B>" at its last "::" would leave
    // "B>".
    if (name.find('<') == std::string::npos) {
        size_t colons = name.rfind("::");
        if (colons != std::string::npos) name = name.substr(colons + 2);
    }
    return name;
}

// "$speed" is a reference and so is a lone "$"; "$$5" is not, because a doubled '$' stands for a
// literal one.
bool IsValueReference(const Json& v) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    return !s.empty() && s[0] == '$' && !(s.size() > 1 && s[1] == '$');
}

// Null, objects and arrays are not plain, which also keeps arrays from nesting inside a value's
// array.
bool IsPlainValue(const Json& v) {
    return v.is_number() || v.is_string() || v.is_boolean();
}

// '/' separates the steps of an object path, as in a "set" key, so a name containing one could not
// be reached by path.
bool IsObjectName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos;
}

}  // namespace

// Registry and options are held by reference and must outlive the loader. SceneData's constructor
// is private, so std::make_unique could not call it; the plain new works because SceneLoader is a
// friend.
SceneLoader::SceneLoader(const ComponentRegistry& registry, const LoadOptions& options)
    : registry_(registry), options_(options), data_(new SceneData()) {
    // Objects that name no layer land on "Default", so it takes one of the Scene::kMaxLayers
    // places from the start.
    layers_.insert("Default");
}

LoadResult SceneLoader::LoadFile(const std::string& path) {
    std::string file = NormalFileName(path);
    std::string text;
    if (!ReadFile(file, text)) return Finish(Fail(file, "cannot read the file"));
    // CompileAll runs only once the file and all its includes are registered, so a template may
    // use one defined later or in another file.
    return Finish(LoadDocument(file, text) && CompileAll());
}

LoadResult SceneLoader::LoadText(std::string_view text, const std::string& name) {
    return Finish(LoadDocument(NormalFileName(name), text) && CompileAll());
}

// On failure result.data stays null and the partly filled SceneData is destroyed with the loader,
// so callers never see half a load.
LoadResult SceneLoader::Finish(bool ok) {
    LoadResult result;
    result.ok = ok;
    if (ok)
        result.data = std::move(data_);
    else
        result.error = std::move(error_);
    return result;
}

bool SceneLoader::Fail(const std::string& file, std::string_view path, const std::string& message) {
    return Fail(file, std::string(JsonPointerForDisplay(path)) + ": " + message);
}

// Keeps the first error, so a caller further up cannot overwrite the more precise one. The result
// is false in every case, which lets callers write "return Fail(...)".
bool SceneLoader::Fail(const std::string& file, const std::string& located) {
    if (error_.empty()) error_ = file + ": " + located;
    return false;
}

bool SceneLoader::ReadFile(const std::string& path, std::string& text) const {
    // A supplied reader replaces the disk checks below; the size limit still holds for its text
    // because LoadDocument tests it.
    if (options_.readFile) return options_.readFile(path, text);
    // Regular files only: a device or a pipe could be endless.
    std::error_code ec;
    // The error_code overload reports a missing or unreachable path as false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // One byte past the limit is enough for LoadDocument to refuse the file.
    text.assign(LoadOptions::kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer ends the read with eofbit and failbit set, which is the
    // normal case. gcount gives the real length, and only badbit counts as a failure.
    text.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

// --- Files -----------------------------------------------------------------------

bool SceneLoader::LoadDocument(const std::string& file, std::string_view text) {
    // Recorded under the normalised name before parsing, so a later include of the same file is
    // skipped by LoadIncludes.
    seenFiles_.insert(file);

    // Parse.
    if (text.size() > LoadOptions::kMaxFileBytes)
        return Fail(file, "larger than " + std::to_string(LoadOptions::kMaxFileBytes >> 20) + " MiB");
    auto document = std::make_unique<Json>();
    std::string error;
    if (!JsonParser::Parse(text, *document, error)) return Fail(file, error);
    // Each document has its own heap allocation, so root and the pointers kept into it stay valid
    // while includes and "set" merges grow the vector.
    const Json& root = *data_->documents_.emplace_back(std::move(document));

    // Shape.
    if (!root.is_object())
        return Fail(
            file, "",
            "expected an object with \"include\", \"values\" or \"templates\", found " + DescribeJson(root));
    // A misspelt key such as "template" is an error here; otherwise the file would load with its
    // content silently ignored.
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "include" && it.key() != "values" && it.key() != "templates")
            return Fail(
                file, JsonPointerKey("", it.key()),
                "unknown key \"" + it.key() + "\" (a file has \"include\", \"values\" and \"templates\")");

    // Includes first: a file reads as if what it includes came before it.
    if (auto it = root.find("include"); it != root.end()) {
        // The file must be on the stack while its includes load, since that is how a cycle back to
        // it is found. It is popped before the result is tested, so both outcomes leave the stack
        // balanced.
        includeStack_.push_back(file);
        bool ok = LoadIncludes(file, *it);
        includeStack_.pop_back();
        if (!ok) return false;
    }

    // Its own values and templates.
    if (auto it = root.find("values"); it != root.end() && !AddValues(file, *it)) return false;
    // Included files have registered their names by now, so a clash between the two is reported in
    // the including file and names the included one as the earlier definition.
    if (auto it = root.find("templates"); it != root.end() && !AddTemplates(file, *it)) return false;
    return true;
}

bool SceneLoader::LoadIncludes(const std::string& file, const Json& list) {
    if (!list.is_array())
        return Fail(file, "/include", "expected an array of file names, found " + DescribeJson(list));
    std::filesystem::path base = std::filesystem::path(file).parent_path();
    for (size_t i = 0; i < list.size(); ++i) {
        std::string path = JsonPointerIndex("/include", i);
        const Json& entry = list[i];
        if (!entry.is_string() || entry.get_ref<const std::string&>().empty())
            return Fail(file, path, "expected a file name, found " + DescribeJson(entry));
        // Resolved against the including file's folder: "../balls.json" in "data/levels/one.json"
        // gives "data/balls.json". An absolute entry replaces the base altogether.
        std::string target = (base / entry.get_ref<const std::string&>()).lexically_normal().generic_string();

        // This test has to come before the seenFiles_ one. Every open file is already in
        // seenFiles_, so with the order reversed a cycle would be skipped without an error.
        auto open = std::find(includeStack_.begin(), includeStack_.end(), target);
        if (open != includeStack_.end()) {
            std::string cycle;
            // Spells out the loop from its first file on: with a.json open and b.json including it
            // again, the message reads "a.json -> b.json -> a.json".
            for (auto at = open; at != includeStack_.end(); ++at) cycle += *at + " -> ";
            return Fail(file, path, "include cycle: " + cycle + target);
        }
        if (seenFiles_.count(target)) continue;  // included twice along different ways: read once
        // The stack already holds the including file, so at most kMaxIncludeDepth files are open
        // at once, the first one included.
        if (includeStack_.size() >= kMaxIncludeDepth)
            return Fail(file, path,
                        "includes nested deeper than " + std::to_string(kMaxIncludeDepth) + " files");

        std::string text;
        if (!ReadFile(target, text)) return Fail(file, path, "cannot read \"" + target + "\"");
        // The failure was recorded against the included file inside the call, so nothing is added
        // here.
        if (!LoadDocument(target, text)) return false;
    }
    return true;
}

bool SceneLoader::AddValues(const std::string& file, const Json& values) {
    if (!values.is_object())
        return Fail(file, "/values", "expected an object of named values, found " + DescribeJson(values));
    for (auto it = values.begin(); it != values.end(); ++it) {
        std::string path = JsonPointerKey("/values", it.key());
        const Json& v = *it;
        // An empty array passes, because all_of is true for no elements.
        bool ok = IsPlainValue(v) || (v.is_array() && std::all_of(v.begin(), v.end(), IsPlainValue));
        if (!ok)
            return Fail(
                file, path,
                "expected a number, a string, true or false, or an array of them, found " + DescribeJson(v));
        // One level only, so a value never depends on the order values are read in.
        if (IsValueReference(v))
            return Fail(file, path, "a value cannot use another value (\"$$\" writes a '$')");
        for (size_t i = 0; v.is_array() && i < v.size(); ++i)
            if (IsValueReference(v[i]))
                return Fail(file, JsonPointerIndex(path, i),
                            "a value cannot use another value (\"$$\" writes a '$')");

        // Stores a pointer into the document, not a copy; SceneData owns both. emplace leaves an
        // existing entry alone, and at->second.file then tells where the first definition is.
        auto [at, added] = data_->values_.emplace(it.key(), SceneData::Value{&v, file});
        if (!added)
            return Fail(file, path, "value \"" + it.key() + "\" is already defined in " + at->second.file);
    }
    return true;
}

bool SceneLoader::AddTemplates(const std::string& file, const Json& templates) {
    if (!templates.is_object())
        return Fail(file, "/templates",
                    "expected an object of named templates, found " + DescribeJson(templates));
    for (auto it = templates.begin(); it != templates.end(); ++it) {
        std::string path = JsonPointerKey("/templates", it.key());
        // A reference is '#' followed by the key, and CompileUse refuses a bare "#", so an empty
        // key could not be used.
        if (it.key().empty()) return Fail(file, path, "a template needs a non-empty name");
        if (!it->is_object()) return Fail(file, path, "expected an object, found " + DescribeJson(*it));
        // Builds the entry inside its map node, whose address never changes. That is why pending_
        // can keep a pointer to it while more templates are added.
        auto [at, added] = data_->templates_.try_emplace(it.key());
        if (!added)
            return Fail(file, path, "template \"" + it.key() + "\" is already defined in " + at->second.file);
        at->second.file = file;
        // Only queued here. No more entries are added once compiling starts, so references into
        // pending_ hold through the later passes.
        pending_.push_back({it.key(), &*it, file, path, &at->second, {}, {}});
    }
    return true;
}

// --- Templates -----------------------------------------------------------------

bool SceneLoader::CompileAll() {
    // Objects of every template first: a component's template reference may be read
    // (name, active flag) before that template's own components are checked.
    for (PendingTemplate& p : pending_) {
        auto recipe = std::make_unique<TemplateRecipe>();
        recipe->templateName = p.name;
        // A raw pointer is enough: Finish moves the unique_ptr, not the SceneData it points to.
        recipe->data = data_.get();
        if (!CompileNode(p.file, *p.node, p.path, -1, p.name, *recipe, p.components)) return false;
        Template& t = p.entry->recipeTemplate;
        // CompileNode appends an object before its children, so node 0 is the template's root.
        t.name = recipe->nodes[0].name;
        t.active = recipe->nodes[0].active;
        // Captures the recipe's address, which survives the move into the entry on the next line.
        // The function is therefore valid only as long as the SceneData that owns the recipe.
        t.build = [r = recipe.get()](SceneObject& root) { r->Build(root); };
        p.entry->recipe = std::move(recipe);
    }
    // A separate pass, since a reader may follow a reference to any template and needs that
    // template's name and active flag filled in.
    for (PendingTemplate& p : pending_)
        if (!CheckComponents(p)) return false;
    return RunContentRules();
}

// Appends the object and then its subtree to recipe.nodes in depth-first order, so a parent's
// index is always lower than its children's. A parent of -1 marks a template's own root. refBase
// is passed only by CompileUse and gives the index the copied root will get; other calls leave it
// at -1.
bool SceneLoader::CompileNode(const std::string& file, const Json& node, const std::string& path, int parent,
                              const std::string& defaultName, TemplateRecipe& recipe,
                              std::vector<PendingComponent>& components, int refBase) {
    if (!node.is_object()) return Fail(file, path, "expected an object, found " + DescribeJson(node));
    // Only a child can be a use. On a template's root the key falls through to the field checks
    // below, where "use" is not a known field.
    if (parent >= 0 && node.contains("use")) return CompileUse(file, node, path, parent, recipe, components);

    // The object's own fields.
    std::string error;
    // Object fields hold no references to components, so this list exists only to satisfy the
    // reader.
    std::vector<detail::RefRequest> noRequests;
    // Failures collect in error, so the fields are read one after another and failed() is tested
    // once at the end.
    FieldReader r = FieldReader::ForCheck(node, *data_, recipe, path, error, noRequests);
    TemplateRecipe::ObjectPlan plan;
    plan.parent = parent;
    // A template's root (also one placed by "use") may leave its name to the template's key.
    bool templateRoot = parent < 0 || refBase == static_cast<int>(recipe.nodes.size());
    // With three nodes in the recipe, CompileUse passes refBase 3, which equals nodes.size() here
    // and marks the copied root. Its children arrive with -1 and must give a name.
    plan.name = templateRoot ? r.String("name", defaultName) : r.String("name");
    plan.active = r.Bool("active", true);
    plan.tag = r.String("tag", "Untagged");
    plan.layer = r.String("layer", "Default");
    plan.position = r.Vec3("position", glm::vec3(0), kPosition);
    // Angles are in degrees and borrow the position range, which merely bounds their size before
    // the conversion.
    plan.rotation = QuatFromEuler(r.Vec3("rotation", glm::vec3(0), kPosition));
    plan.scale = r.Vec3("scale", glm::vec3(1), kScale);
    // These two are read further down, but must be declared known before RejectUnknownFields runs.
    r.MarkKnown("components");
    r.MarkKnown("children");
    r.RejectUnknownFields(kObjectFields);
    if (r.failed()) return Fail(file, error);

    // A defaulted name has no "name" field to point at, so the error then names the object itself.
    if (!IsObjectName(plan.name))
        return Fail(file, node.contains("name") ? JsonPointerKey(path, "name") : path,
                    "expected an object name without '/', found " + DescribeJson(Json(plan.name)));
    if (plan.layer.empty())
        return Fail(file, JsonPointerKey(path, "layer"), "expected a layer name, found \"\"");
    // Collects the distinct layer names of all templates together; compiling a template again for
    // a use adds none.
    layers_.insert(plan.layer);
    if (layers_.size() > static_cast<size_t>(Scene::kMaxLayers))
        return Fail(file, JsonPointerKey(path, "layer"),
                    "more than " + std::to_string(Scene::kMaxLayers) + " layer names in the scene data");

    // Taken before the push_back. Indices are kept instead of references, because growing the
    // vector may move its elements.
    int index = static_cast<int>(recipe.nodes.size());
    // Three cases: a placed copy's root gets the index passed in, a template's own root gets its
    // own index, and any other object inherits its parent's. If a use lands at node 3, the whole
    // copy below it carries 3, which CheckComponents later hands to the field reader.
    plan.refBase =
        refBase < 0 ? (parent < 0 ? index : recipe.nodes[static_cast<size_t>(parent)].refBase) : refBase;
    if (templateRoot) plan.templateKey = defaultName;
    recipe.nodes.push_back(std::move(plan));

    // Components wait for CheckComponents: their references may name any object of the tree.
    if (auto it = node.find("components"); it != node.end()) {
        std::string listPath = JsonPointerKey(path, "components");
        if (!it->is_array())
            return Fail(file, listPath, "expected an array of components, found " + DescribeJson(*it));
        for (size_t i = 0; i < it->size(); ++i)
            components.push_back({file, index, &(*it)[i], JsonPointerIndex(listPath, i)});
    }

    // Children, in order. The parser's depth limit bounds this recursion.
    if (auto it = node.find("children"); it != node.end()) {
        std::string listPath = JsonPointerKey(path, "children");
        if (!it->is_array())
            return Fail(file, listPath, "expected an array of objects, found " + DescribeJson(*it));
        for (size_t i = 0; i < it->size(); ++i)
            if (!CompileNode(file, (*it)[i], JsonPointerIndex(listPath, i), index, {}, recipe, components))
                return false;
    }
    return true;
}

// Places a copy by compiling the used template's JSON again under the given parent. Each use thus
// has its own nodes and pending components, and its overrides cannot reach another copy.
bool SceneLoader::CompileUse(const std::string& file, const Json& node, const std::string& path, int parent,
                             TemplateRecipe& recipe, std::vector<PendingComponent>& components) {
    // The using object's own fields override the used template's root.
    std::string error;
    std::vector<detail::RefRequest> noRequests;
    FieldReader r = FieldReader::ForCheck(node, *data_, recipe, path, error, noRequests);
    std::string use = r.String("use");
    // Without a "name" the copy is called after the reference, "#Shop" giving "Shop". A reference
    // lacking the '#' is refused further down, so cutting the first character does no harm.
    std::string name = r.String("name", use.size() > 1 ? use.substr(1) : use);
    // The defaults read below cannot show whether a field was written. Without these flags,
    // leaving out "scale" would reset a template root scaled to [2, 2, 2] back to 1.
    bool hasActive = r.Has("active"), hasPosition = r.Has("position"), hasRotation = r.Has("rotation"),
         hasScale = r.Has("scale");
    bool active = r.Bool("active", true);
    glm::vec3 position = r.Vec3("position", glm::vec3(0), kPosition);
    glm::vec3 rotation = r.Vec3("rotation", glm::vec3(0), kPosition);
    glm::vec3 scale = r.Vec3("scale", glm::vec3(1), kScale);
    r.MarkKnown("set");
    r.RejectUnknownFields(kUseFields);
    if (r.failed()) return Fail(file, error);

    std::string usePath = JsonPointerKey(path, "use");
    if (use.size() < 2 || use[0] != '#')
        return Fail(file, usePath,
                    "expected a template reference \"#Name\", found " + DescribeJson(Json(use)));
    std::string target = use.substr(1);
    auto used = std::find_if(pending_.begin(), pending_.end(),
                             [&](const PendingTemplate& p) { return p.name == target; });
    if (used == pending_.end()) return Fail(file, usePath, "no template \"" + target + "\"");
    // The template CompileAll started from is not on this stack. If A uses A, the first use is
    // pushed and compiled, and the use found inside that copy is the one refused.
    if (std::find(useStack_.begin(), useStack_.end(), target) != useStack_.end() ||
        useStack_.size() >= kMaxUseDepth)
        return Fail(file, usePath, "template \"" + target + "\" uses itself");

    useStack_.push_back(target);
    int index = static_cast<int>(recipe.nodes.size());
    // Components from here on belong to this copy; ApplySet starts its search here so it cannot
    // change an earlier object's component.
    size_t firstComponent = components.size();
    // Passes the used template's own file and path, so mistakes inside it are reported where they
    // are written.
    bool ok = CompileNode(used->file, *used->node, used->path, parent, target, recipe, components, index);
    useStack_.pop_back();
    if (!ok) return false;
    // Uses nested in the template have been placed, renamed and given their own "set" by now. An
    // outer "set" therefore addresses them by their placed names and wins over the inner one.
    if (auto it = node.find("set"); it != node.end() && !ApplySet(file, *it, JsonPointerKey(path, "set"),
                                                                  index, recipe, components, firstComponent))
        return false;
    // A used root keeps the template's name unless the user renames it; its pose is the user's.
    TemplateRecipe::ObjectPlan& root = recipe.nodes[static_cast<size_t>(index)];
    root.name = name;
    // Checked again because this name may differ from the one CompileNode accepted, for example
    // when it comes from a template key containing '/'.
    if (!IsObjectName(root.name))
        return Fail(file, JsonPointerKey(path, "name"),
                    "expected an object name without '/', found " + DescribeJson(Json(root.name)));
    if (hasActive) root.active = active;
    if (hasPosition) root.position = position;
    if (hasRotation) root.rotation = QuatFromEuler(rotation);
    if (hasScale) root.scale = scale;
    return true;
}

bool SceneLoader::ApplySet(const std::string& file, const Json& set, const std::string& path, int root,
                           const TemplateRecipe& recipe, std::vector<PendingComponent>& components,
                           size_t firstComponent) {
    if (!set.is_object())
        return Fail(
            file, path,
            "expected an object of {\"[child/path:]Component\": {fields}}, found " + DescribeJson(set));
    for (auto it = set.begin(); it != set.end(); ++it) {
        std::string entryPath = JsonPointerKey(path, it.key());
        if (!it->is_object())
            return Fail(file, entryPath, "expected an object of fields, found " + DescribeJson(*it));
        // The key selects the component by its type, so the fields may not replace it.
        if (it->contains("type"))
            return Fail(file, JsonPointerKey(entryPath, "type"), "a component's type cannot be changed");

        // "Child/Grandchild:Type" names a component below the used root; "Type" one on it.
        const std::string& key = it.key();
        // Splits at the last colon, so object names may contain colons themselves: "a:b:Sign"
        // means the Sign on object "a:b".
        size_t colon = key.rfind(':');
        std::string objectPath = colon == std::string::npos ? std::string() : key.substr(0, colon);
        std::string typeName = colon == std::string::npos ? key : key.substr(colon + 1);
        int node = root;
        // Walks down one name at a time: "shop/sign" finds "shop" among the root's direct
        // children, then "sign" among that object's. An empty path skips the loop and stays on the
        // root; a trailing '/' looks for an empty name and fails.
        for (size_t start = 0; !objectPath.empty() && start <= objectPath.size();) {
            size_t slash = objectPath.find('/', start);
            std::string name =
                objectPath.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            int found = -1;
            // Children always follow their parent in nodes, so the search can start just after it.
            // Of several children with the same name, the first is taken.
            for (size_t n = static_cast<size_t>(node) + 1; n < recipe.nodes.size(); ++n)
                if (recipe.nodes[n].parent == node && recipe.nodes[n].name == name) {
                    found = static_cast<int>(n);
                    break;
                }
            if (found < 0)
                return Fail(file, entryPath, "the used template has no object \"" + objectPath + "\"");
            node = found;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }

        PendingComponent* target = nullptr;
        for (size_t c = firstComponent; c < components.size() && !target; ++c) {
            const Json& fields = *components[c].fields;
            // Components have not been checked yet, so malformed ones are passed over here and
            // left for CheckComponents to report.
            if (components[c].node != node || !fields.is_object()) continue;
            auto type = fields.find("type");
            if (type != fields.end() && type->is_string() && type->get_ref<const std::string&>() == typeName)
                target = &components[c];
        }
        if (!target)
            return Fail(file, entryPath,
                        "the used " +
                            (objectPath.empty() ? std::string("template") : "object \"" + objectPath + "\"") +
                            " has no " + typeName + " component");

        // The merged fields are this use's own component: its errors point here.
        auto merged = std::make_unique<Json>(*target->fields);
        // A shallow merge: {"speed": 1, "size": 2} with "speed": 5 becomes {"speed": 5, "size":
        // 2}, while a nested object or array is replaced whole.
        for (auto field = it->begin(); field != it->end(); ++field) (*merged)[field.key()] = *field;
        // The recipe keeps this pointer for later builds, so the merged object is stored with the
        // documents and lives as long as the SceneData.
        target->fields = data_->documents_.emplace_back(std::move(merged)).get();
        target->file = file;
        target->path = entryPath;
    }
    return true;
}

bool SceneLoader::CheckComponents(PendingTemplate& p) {
    // Each component's reader runs against a detached scratch instance; those stay
    // until the content rules have run, so references to components can be checked
    // against them and the rules can see every template's.
    TemplateRecipe& recipe = *p.entry->recipe;
    const std::vector<PendingComponent>& components = p.components;
    std::vector<ContentCheck::Checked>& scratch = p.checked;
    std::vector<detail::RefRequest> requests;
    std::vector<std::string> requestFiles;  // the file each request was written in
    std::string error;
    for (const PendingComponent& pending : components) {
        const std::string& file = pending.file;
        if (!pending.fields->is_object())
            return Fail(file, pending.path,
                        "expected a component {\"type\": ...}, found " + DescribeJson(*pending.fields));
        FieldReader r = FieldReader::ForCheck(*pending.fields, *data_, recipe, pending.path, error, requests,
                                              recipe.nodes[static_cast<size_t>(pending.node)].refBase);
        std::string typeName = r.String("type");
        if (r.failed()) return Fail(file, error);
        // The recipe stores this shared pointer with the component, which is what lets the
        // registry go after loading.
        std::shared_ptr<const ComponentType> type = registry_.Find(typeName);
        if (!type)
            return Fail(file, JsonPointerKey(pending.path, "type"),
                        "unknown component type \"" + typeName + "\"");

        bool enabled = r.Bool("enabled", true);
        std::unique_ptr<Component> instance = type->makeScratch();
        if (type->read) type->read(*instance, r);
        // Has to follow the type's reader: a field counts as known once it has been read.
        if (!type->options.allowUnknownFields) r.RejectUnknownFields("for " + typeName);
        if (r.failed()) return Fail(file, error);

        // resize fills only the new slots. If there were two requests and this reader added three,
        // entries 2 to 4 get this file and the earlier ones keep theirs.
        requestFiles.resize(requests.size(), file);
        // The raw type pointer stays valid through the shared pointer stored in the recipe on the
        // next line. One entry is pushed per pending component, keeping p.checked parallel to
        // p.components.
        scratch.push_back({pending.node, std::move(instance), type.get()});
        recipe.nodes[static_cast<size_t>(pending.node)].components.push_back({type, pending.fields, enabled});
    }

    // References to a component of a type: the target must have one in the data.
    for (size_t i = 0; i < requests.size(); ++i) {
        const detail::RefRequest& request = requests[i];
        const std::string& file = requestFiles[i];
        bool found = std::any_of(scratch.begin(), scratch.end(), [&](const ContentCheck::Checked& c) {
            return c.node == request.node && request.target.matches(*c.instance);
        });
        if (!found)
            return Fail(
                file, request.path,
                "\"" + request.text + "\" has no " + ShortTypeName(*request.target.type) + " component");
    }
    return true;
}

bool SceneLoader::RunContentRules() {
    ContentCheck check;
    // Every tree is registered before the first rule runs, so a rule can look at templates other
    // than its own.
    for (PendingTemplate& p : pending_)
        check.trees_.push_back({&p.entry->recipeTemplate, p.entry->recipe.get(), &p.checked});
    for (PendingTemplate& p : pending_)
        for (size_t i = 0; i < p.checked.size(); ++i) {
            const ContentCheck::Checked& c = p.checked[i];
            if (c.type->rules.empty()) continue;
            // CheckComponents kept one instance per pending component, in order.
            check.file_ = &p.components[i].file;
            // Set for each component, so that whatever its rules report is located at the place it
            // was written, or at the "set" entry that changed it.
            check.path_ = &p.components[i].path;
            for (const auto& rule : c.type->rules) {
                rule(*c.instance, check);
                // Tested after each rule, so the first broken one ends the load and later rules
                // never run on content already refused.
                if (!check.failed()) continue;
                if (error_.empty()) error_ = check.error_;
                return false;
            }
        }
    return true;
}

}  // namespace sp

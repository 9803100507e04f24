/*
 * Answers a content rule's questions about a loaded template's tree and records the first failure.
 * Nodes are indices into the recipe's list, with node 0 as the root, and a tree without a recipe
 * answers as empty.
 */
#include "engine/data/ContentCheck.h"

#include "engine/data/JsonText.h"
#include "engine/data/TemplateRecipe.h"

namespace sp {

size_t ContentCheck::Tree::ChildCount() const {
    size_t count = 0;
    if (recipe_)
        for (const TemplateRecipe::ObjectPlan& plan : recipe_->nodes) count += plan.parent == 0;
    return count;
}

int ContentCheck::Tree::ChildNode(size_t index) const {
    if (!recipe_) return -1;
    // index counts down only on children of the root. If nodes 1 and 3 have parent 0, index 1
    // skips node 1 and returns 3.
    for (size_t i = 0; i < recipe_->nodes.size(); ++i)
        if (recipe_->nodes[i].parent == 0 && index-- == 0) return static_cast<int>(i);
    return -1;
}

std::vector<int> ContentCheck::Tree::NodesTagged(std::string_view tag) const {
    std::vector<int> found;
    if (recipe_)
        for (size_t i = 0; i < recipe_->nodes.size(); ++i)
            if (recipe_->nodes[i].tag == tag) found.push_back(static_cast<int>(i));
    return found;
}

std::string_view ContentCheck::Tree::NodeName(int node) const {
    if (!recipe_ || node < 0 || static_cast<size_t>(node) >= recipe_->nodes.size()) return {};
    return recipe_->nodes[static_cast<size_t>(node)].name;
}

int ContentCheck::Tree::ParentNode(int node) const {
    if (!recipe_ || node < 0 || static_cast<size_t>(node) >= recipe_->nodes.size()) return -1;
    return recipe_->nodes[static_cast<size_t>(node)].parent;
}

ContentCheck::Tree ContentCheck::TreeOf(const Template& t) const {
    // Matched by address, so a copy of a template would not be found and would give an empty tree.
    for (const Entry& e : trees_)
        if (e.key == &t) return Tree(e.recipe, e.components);
    return Tree(nullptr, nullptr);
}

void ContentCheck::Fail(std::string_view key, const std::string& message) {
    // Later failures are dropped, so the message names the first one even if the rule carries on.
    if (!error_.empty()) return;
    std::string path = key.empty() ? *path_ : JsonPointerKey(*path_, key);
    error_ = *file_ + ": " + std::string(JsonPointerForDisplay(path)) + ": " + message;
}

void ContentCheck::Fail(std::string_view key, size_t index, const std::string& message) {
    if (!error_.empty()) return;
    error_ = *file_ + ": " + JsonPointerIndex(JsonPointerKey(*path_, key), index) + ": " + message;
}

}  // namespace sp

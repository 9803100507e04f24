/*
 * Keeps named callbacks in a flat list that is searched from the front. Bind replaces an existing
 * entry in place, so a name occurs at most once and a search can stop at its first match.
 */
#include "engine/ui/UiBindings.h"

#include <algorithm>

namespace sp {

void UiBindings::Bind(std::string name, std::function<void()> callback) {
    for (auto& [n, cb] : entries_)
        if (n == name) {
            cb = std::move(callback);
            return;
        }
    entries_.emplace_back(std::move(name), std::move(callback));
}

void UiBindings::Unbind(std::string_view name) {
    std::erase_if(entries_, [name](const auto& e) { return e.first == name; });
}

bool UiBindings::Has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [name](const auto& e) { return e.first == name; });
}

bool UiBindings::Invoke(std::string_view name) {
    for (const auto& [n, cb] : entries_)
        if (n == name) {
            // Calling an empty std::function would throw, so it counts as nothing bound, although
            // Has still reports the name.
            if (!cb) return false;
            // A copy: the callback may rebind or unbind names, moving the entries.
            std::function<void()> run = cb;
            run();
            return true;
        }
    return false;
}

}  // namespace sp

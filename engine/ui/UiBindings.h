// Named callbacks that UI buttons reach by their binding name when no script on
// the button's own object defines that operation. A Canvas and the UiSystem each own one.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sp {

class UiBindings {
public:
    // Binding a name again replaces its callback.
    void Bind(std::string name, std::function<void()> callback);
    void Unbind(std::string_view name);
    bool Has(std::string_view name) const;
    // Runs the callback bound to `name`; false when there is none.
    bool Invoke(std::string_view name);
    size_t Count() const { return entries_.size(); }

private:
    std::vector<std::pair<std::string, std::function<void()>>> entries_;
};

}  // namespace sp

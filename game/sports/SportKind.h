// The four sports, and a table with one value per sport. Code that means "no
// sport" (an empty stack) says so with std::optional<SportKind>.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace sp::game {

// The numbering is scene data's and the automation's: keep it.
enum class SportKind { Basketball = 0, Football = 1, Baseball = 2, Golf = 3 };

inline constexpr std::size_t kSportCount = 4;
inline constexpr std::array<SportKind, kSportCount> kSports{SportKind::Basketball, SportKind::Football,
                                                            SportKind::Baseball, SportKind::Golf};
// How scene data and the automation spell each sport, in enum order.
inline constexpr std::array<std::string_view, kSportCount> kSportNames{"basketball", "football", "baseball",
                                                                       "golf"};

constexpr std::string_view SportName(SportKind sport) {
    return kSportNames[static_cast<std::size_t>(sport)];
}

// One value per sport, indexed by the sport itself.
template <class T>
struct PerSport {
    std::array<T, kSportCount> values{};

    constexpr T& operator[](SportKind sport) { return values[static_cast<std::size_t>(sport)]; }
    constexpr const T& operator[](SportKind sport) const { return values[static_cast<std::size_t>(sport)]; }
    constexpr void Fill(const T& value) { values.fill(value); }
};

// The carried-kind number of the dumped form and of the per-sport store keys: sport + 1, and 0
// for nothing carried.
constexpr int CarriedIndex(std::optional<SportKind> sport) {
    return sport ? static_cast<int>(*sport) + 1 : 0;
}

}  // namespace sp::game

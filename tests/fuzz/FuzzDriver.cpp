// Runs a fuzz target without libFuzzer: every seed of its corpus folder,
// then a fixed series of mutations of them (bit flips, cuts, copies, inserted
// tokens, splices), so each test run covers the same inputs under the sanitizers.
// Usage: scene_data_fuzz_driver <corpus folder> [mutations]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

constexpr size_t kMaxInput = 64 * 1024;  // bytes; mutations past this are cut back

// Deterministic, so a failure reproduces from its iteration number alone.
struct SplitMix64 {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
};

const std::vector<std::string> kTokens = {
    "[",
    "]",
    "{",
    "}",
    "\"",
    ",",
    ":",
    " ",
    "\n",
    "//",
    "/*",
    "*/",
    "\\",
    "\\u0000",
    "\xff",
    "\xc3",
    "1e999",
    "-1e999",
    "1e39",
    "99999999999999999999",
    "3000000000",
    "-2147483649",
    "-0",
    "0.5",
    "null",
    "true",
    "\"$speed\"",
    "\"$nope\"",
    "\"$$x\"",
    "\"$\"",
    "\"@\"",
    "\"@child\"",
    "\"@model/mesh\"",
    "\"@a/\"",
    "\"@/\"",
    "\"#Shared\"",
    "\"#Nope\"",
    "\"#\"",
    "\"#FF00FF\"",
    "\"#12\"",
    "\"include\"",
    "[\"main.json\"]",
    "[\"shared.json\"]",
    "[\"nope.json\"]",
    "\"children\"",
    "\"components\"",
    "\"values\"",
    "\"templates\"",
    "{\"type\":\"Spinner\",\"speed\":1}",
    "{\"type\":\"Spawner\",\"prefab\":\"#Shared\"}",
    "{\"name\":\"a/b\"}",
    "\"layer\":\"L\"",
    "\"enabled\":false",
    "[1,2,3]",
    "[0,0,0,0,0]",
};

// Valid JSON values, and keys the loader and the fuzz types know: swapped in for a
// value (or a key) of the input, they keep the syntax whole, so the input gets
// past the parser into the checks and Instantiate.
const std::vector<std::string> kValues = {
    "0",
    "1",
    "-1",
    "2.5",
    "1e39",
    "3000000000",
    "true",
    "null",
    "\"\"",
    "\"$speed\"",
    "\"$name\"",
    "\"$offset\"",
    "\"$spin\"",
    "\"@\"",
    "\"@child\"",
    "\"@model\"",
    "\"@model/mesh\"",
    "\"@spot\"",
    "\"#Shared\"",
    "\"#Ball\"",
    "\"#Loop\"",
    "\"#FFD700\"",
    "\"Spinner\"",
    "\"Display\"",
    "\"Spawner\"",
    "\"Tag\"",
    "\"Golf\"",
    "[1, 2, 3]",
    "[0, 0.5, 1]",
    "[]",
    "{}",
    "[\"@\"]",
    "[\"#Shared\"]",
    "[\"shared.json\"]",
    "{\"type\": \"Tag\"}",
};
const std::vector<std::string> kKeys = {
    "\"name\"",     "\"speed\"",      "\"target\"",  "\"prefab\"",    "\"points\"",
    "\"children\"", "\"components\"", "\"include\"", "\"layer\"",     "\"active\"",
    "\"enabled\"",  "\"type\"",       "\"spinner\"", "\"color\"",     "\"position\"",
    "\"scale\"",    "\"count\"",      "\"values\"",  "\"templates\"", "\"x\"",
};

// Replaces one string or number of the input (found by a scan that follows the
// quoting) with a key from kKeys or a value from kValues.
void SwapScalar(std::string& s, SplitMix64& rng) {
    auto isNumberChar = [](char c) {
        return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e';
    };
    std::vector<std::pair<size_t, size_t>> spans;  // [begin, end)
    for (size_t i = 0; i < s.size();) {
        size_t begin = i;
        if (s[i] == '"') {
            ++i;
            while (i < s.size() && s[i] != '"') i += s[i] == '\\' ? 2 : 1;
            i = std::min(i + 1, s.size());
            spans.push_back({begin, i});
        } else if (isNumberChar(s[i])) {
            while (i < s.size() && isNumberChar(s[i])) ++i;
            spans.push_back({begin, i});
        } else {
            ++i;
        }
    }
    if (spans.empty()) return;
    auto [begin, end] = spans[rng.Below(spans.size())];
    size_t next = end;
    while (next < s.size() && (s[next] == ' ' || s[next] == '\n')) ++next;
    const std::vector<std::string>& pool = next < s.size() && s[next] == ':' ? kKeys : kValues;
    s.replace(begin, end - begin, pool[rng.Below(pool.size())]);
}

void Mutate(std::string& s, SplitMix64& rng, const std::vector<std::string>& seeds) {
    size_t at = rng.Below(s.size() + 1);
    switch (rng.Below(14)) {
        case 0:  // flip one bit
            if (!s.empty()) s[rng.Below(s.size())] ^= static_cast<char>(1u << rng.Below(8));
            break;
        case 1:  // cut the end off
            s.resize(at);
            break;
        case 2: {  // remove a span
            size_t n = rng.Below(std::min<size_t>(s.size() - at, 32) + 1);
            s.erase(at, n);
            break;
        }
        case 3: {  // copy a span elsewhere
            if (s.empty()) break;
            size_t from = rng.Below(s.size());
            size_t n = rng.Below(std::min<size_t>(s.size() - from, 256) + 1);
            std::string span = s.substr(from, n);
            s.insert(rng.Below(s.size() + 1), span);
            break;
        }
        case 4:
        case 5:  // insert a token
            s.insert(at, kTokens[rng.Below(kTokens.size())]);
            break;
        case 6: {  // splice with another seed
            const std::string& other = seeds[rng.Below(seeds.size())];
            s = s.substr(0, at) + other.substr(rng.Below(other.size() + 1));
            break;
        }
        case 7: {  // deep nesting
            size_t depth = 1 + rng.Below(100);
            bool arrays = rng.Below(2) == 0;
            std::string nest;
            for (size_t i = 0; i < depth; ++i) nest += arrays ? "[" : "{\"k\":";
            nest += "0";
            for (size_t i = 0; i < depth; ++i) nest += arrays ? "]" : "}";
            s.insert(at, nest);
            break;
        }
        case 8:  // one random byte
            s.insert(at, 1, static_cast<char>(rng.Below(256)));
            break;
        default:  // a different value or key, syntax kept
            SwapScalar(s, rng);
            break;
    }
    if (s.size() > kMaxInput) s.resize(kMaxInput);
}

void Run(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <corpus folder> [mutations]\n", argv[0]);
        return 2;
    }
    long mutations = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 5000;

    // Seeds in name order, so every run sees the same sequence.
    std::vector<std::filesystem::path> paths;
    for (const auto& entry : std::filesystem::directory_iterator(argv[1]))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> seeds;
    for (const auto& path : paths) {
        std::ifstream in(path, std::ios::binary);
        seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (seeds.empty()) {
        std::fprintf(stderr, "no seeds in %s\n", argv[1]);
        return 2;
    }

    for (const std::string& seed : seeds) Run(seed);
    SplitMix64 rng{0x5CE7EDA7A};
    for (long i = 0; i < mutations; ++i) {
        std::string input = seeds[rng.Below(seeds.size())];
        size_t edits = 1 + rng.Below(3);
        // Every other input keeps its syntax, so half the runs reach past the parser.
        for (size_t e = 0; e < edits; ++e) {
            if (i % 2 == 0)
                SwapScalar(input, rng);
            else
                Mutate(input, rng, seeds);
        }
        Run(input);
    }
    std::printf("%s: %zu seeds and %ld mutations ran clean\n", argv[0], seeds.size(), mutations);
    return 0;
}

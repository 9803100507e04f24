// What a bot run earned and bought, watched from outside the game after every
// frame: purchases are seen as the counters they change, income as the wallet
// growing, idle income as balls that land without the player having taken them.
// Writes one JSON line per simulated second and prints the end table.
#pragma once

#include <cstdio>
#include <deque>
#include <iosfwd>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace sp {

class Engine;

class BotLedger {
public:
    struct Purchase {
        double t;          // seconds since the first tap
        std::string what;  // "area", "worker", "stack" or "delay"
        int area;          // the area bought, or the area whose upgrade center sold it
        int price;         // coins
    };
    struct Minute {
        int earned = 0;  // coins into the wallet
        int idle = 0;    // coins' worth of balls landed by workers
    };

    explicit BotLedger(Engine& engine);

    // After every frame once play has started; `t` is seconds since the first tap. Writes a
    // report line to `report` (when given) at each whole second.
    void Observe(double t, std::ostream* report);
    // The end table: purchases, areas, income per minute, the log's warnings and the save.
    void PrintTable(std::FILE* out, double minutes, unsigned seed) const;
    // Whether every saved counter equals the game's; the differences go to `why`.
    bool SaveConsistent(std::string& why) const;

    const std::vector<Purchase>& purchases() const { return purchases_; }
    int warnings() const { return warnings_; }

private:
    struct CenterCounts {
        int ai = 0, stack = 0, delay = 0;
        int aiPrice = 0, stackPrice = 0, delayPrice = 0;
        int buyPrice = 0;
    };
    void WriteLine(double second, std::ostream& report);
    int HiredWorkers() const;
    static long ResidentKb();

    Engine& engine_;
    bool started_ = false;
    int lastMoney_ = 0, lastLevel_ = 0;
    std::map<int, CenterCounts> counts_;            // by area number
    std::unordered_set<const void*> landedBefore_;  // worker balls already counted
    std::deque<int> lastSeconds_;                   // coins earned in each of the last 60 seconds
    int earnedThisSecond_ = 0;
    long nextSecond_ = 1;
    std::vector<Purchase> purchases_;
    std::vector<Purchase> thisSecond_;
    std::vector<Minute> minutes_;
    unsigned long long logSeen_ = 0;
    int warnings_ = 0, errors_ = 0;
    std::vector<std::string> firstProblems_;  // the first few warning and error lines
};

}  // namespace sp

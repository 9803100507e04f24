/*
 * Builds a running account of a bot's play by comparing the world with what it looked like on the
 * previous call. Observe takes the differences, adds earnings to per-minute and per-second totals,
 * and closes each whole second that has passed. Purchases wait in thisSecond_ until WriteLine has
 * had the chance to report them, then move to purchases_, which PrintTable reads. Time passed to
 * Observe must not run backwards, because nextSecond_ only advances. SaveConsistent needs none of
 * this history: it compares the present world with the progress store.
 */
#include "app/BotLedger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/GameHost.h"
#include "engine/core/Engine.h"
#include "game/ai_workers/AiDisplay.h"
#include "game/balls/BallDisplay.h"
#include "game/game_flow/LevelManager.h"
#include "game/game_flow/SaveKeys.h"
#include "game/platforms/PlatformDisplay.h"
#include "game/platforms/PlatformTriggerSystem.h"
#include "game/player/PlayerDisplay.h"

namespace sp {

namespace {

using game::LevelManager;
using game::PlatformTriggerSystem;

constexpr size_t kIncomeWindow = 60;  // seconds the reported income is averaged over
constexpr size_t kProblemsKept = 5;

// Null both when the area has no "buy" place and when the object there carries no trigger system,
// so callers test the result before reading a price.
PlatformTriggerSystem* BuyStation(game::PlatformDisplay& area) {
    SceneObject* at = AreaPlace("buy", area);
    return at ? at->GetComponent<PlatformTriggerSystem>() : nullptr;
}

// Rounds to whole seconds before splitting, so the carry reaches the minutes: 119.6 becomes 120
// and prints as 2:00. Minutes are not folded into hours: 6000 seconds print as 100:00.
std::string Clock(double seconds) {
    long s = std::lround(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// The number follows the name directly, without a separator. Callers pass an area number for most
// keys but a sport index for the stack count.
std::string NumberedKey(std::string_view name, int number) {
    return std::string(name) + std::to_string(number);
}

}  // namespace

BotLedger::BotLedger(Engine& engine) : engine_(engine) {}

int BotLedger::HiredWorkers() const {
    int hired = 0;
    for (game::PlatformDisplay* area : WorldAreas())
        if (PlatformTriggerSystem* c = area->upgradeCenter.get())
            for (const auto& w : c->aiList) hired += w && w->hired;
    return hired;
}

// The second field of statm is the resident size in pages, so it is scaled by the page size in KB:
// 1000 pages of 4096 bytes give 4000. An unreadable file reports 0.
long BotLedger::ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Does nothing until both a player and a level manager exist. The first call that finds them takes
// the wallet and the level as its baseline, so coins and areas carried over from a save count
// neither as income nor as purchases.
void BotLedger::Observe(double t, std::ostream* report) {
    game::PlayerDisplay* p = WorldPlayer();
    LevelManager* lm = LevelManager::instance;
    if (!p || !lm) return;
    if (!started_) {
        started_ = true;
        lastMoney_ = p->myMoney;
        lastLevel_ = lm->level;
    }

    // Income: what came into the wallet; idle income: worker balls that landed this frame.
    int gained = p->myMoney - lastMoney_;
    lastMoney_ = p->myMoney;
    // Second 125 falls in index 2, the third minute. Growing the vector also creates zeroed
    // entries for minutes that were skipped.
    size_t minute = static_cast<size_t>(t / 60);
    if (minutes_.size() <= minute) minutes_.resize(minute + 1);
    if (gained > 0) {
        earnedThisSecond_ += gained;
        minutes_[minute].earned += gained;
    }
    // A ball counts in the frame it is first seen landed. The set is rebuilt on each call, so a
    // ball object that leaves that stage and lands again counts again. The pointers are only
    // compared, not followed, so an address kept from the last frame may be stale.
    std::unordered_set<const void*> landed;
    for (const auto& entry : lm->currentLevelObjectsList) {
        if (!entry) continue;
        auto* ball = entry->GetComponent<game::BallDisplay>();
        if (!ball || ball->playerBall || ball->Stage() != game::BallStage::Landed) continue;
        landed.insert(ball);
        if (!landedBefore_.count(ball)) minutes_[minute].idle += p->moneyIncreaseValue;
    }
    landedBefore_ = std::move(landed);

    // Purchases: an upgrade count that rose while the wallet paid, at the price it had (a new area's
    // center raises its counts from the save without a payment); a level that rose, at its area's price.
    bool paid = gained < 0;
    for (game::PlatformDisplay* area : WorldAreas()) {
        CenterCounts now;
        if (PlatformTriggerSystem* c = area->upgradeCenter.get())
            now = {
                c->activeAiCount, c->stackCount, c->delayCount, c->aiPrice, c->stackPrice, c->delayPrice, 0};
        if (PlatformTriggerSystem* buy = BuyStation(*area)) now.buyPrice = buy->myPrice;
        // An area seen for the first time is inserted with its present counts, and fresh then
        // keeps those counts from being listed as purchases.
        auto [it, fresh] = counts_.try_emplace(area->platformNumber, now);
        CenterCounts& before = it->second;
        if (!fresh && paid) {
            int number = area->platformNumber;
            // One entry per step of the counter, at the price remembered from the frame before,
            // since the present price is read after the purchase. A count going from 1 to 3 gives
            // two entries at the same price.
            for (int i = before.ai; i < now.ai; ++i)
                thisSecond_.push_back({t, "worker", number, before.aiPrice});
            for (int i = before.stack; i < now.stack; ++i)
                thisSecond_.push_back({t, "stack", number, before.stackPrice});
            for (int i = before.delay; i < now.delay; ++i)
                thisSecond_.push_back({t, "delay", number, before.delayPrice});
        }
        // Stored even when nothing was paid, so a rise without payment is not mistaken for a
        // purchase in a later frame.
        before = now;
    }
    // Area 3 is sold by the station of area 2, hence the lookup of level - 1. If that area was
    // never recorded, the price is given as 0.
    for (int level = lastLevel_ + 1; level <= lm->level; ++level) {
        auto seller = counts_.find(level - 1);
        thisSecond_.push_back({t, "area", level, seller != counts_.end() ? seller->second.buyPrice : 0});
    }
    lastLevel_ = lm->level;

    // The log: warnings and errors are counted, the first few kept.
    const auto& lines = engine_.log().lines();
    // Only lines written since the last call are read. With 10 lines held and 3 new, the loop
    // starts at index 7; capping by the number held keeps the subtraction from wrapping when more
    // were written than remain.
    unsigned long long fresh = engine_.log().totalWritten() - logSeen_;
    for (size_t i = lines.size() - std::min<size_t>(fresh, lines.size()); i < lines.size(); ++i) {
        if (lines[i].level == LogLevel::Info) continue;
        (lines[i].level == LogLevel::Warning ? warnings_ : errors_)++;
        if (firstProblems_.size() < kProblemsKept) firstProblems_.push_back(lines[i].text);
    }
    logSeen_ = engine_.log().totalWritten();

    // A loop, since one call may pass several second boundaries. The first second closed takes all
    // the coins and purchases gathered so far; the others close empty.
    while (t >= static_cast<double>(nextSecond_)) {
        lastSeconds_.push_back(earnedThisSecond_);
        if (lastSeconds_.size() > kIncomeWindow) lastSeconds_.pop_front();
        earnedThisSecond_ = 0;
        // The line must be written after the push above, which gives the average at least one
        // entry, and before thisSecond_ is cleared below.
        if (report) WriteLine(static_cast<double>(nextSecond_), *report);
        purchases_.insert(purchases_.end(), thisSecond_.begin(), thisSecond_.end());
        thisSecond_.clear();
        ++nextSecond_;
    }
}

void BotLedger::WriteLine(double second, std::ostream& report) {
    game::PlayerDisplay* p = WorldPlayer();
    int earned = 0;
    for (int coins : lastSeconds_) earned += coins;
    nlohmann::json bought = nlohmann::json::array();
    for (const Purchase& b : thisSecond_)
        bought.push_back({{"what", b.what}, {"area", b.area}, {"price", b.price}});
    // Income is averaged over the seconds known so far, up to the window: after three seconds with
    // 10, 0 and 20 coins it is 10 per second.
    nlohmann::json line = {{"t", second},
                           {"money", p ? p->myMoney : 0},
                           {"trophies", p ? p->trophyCount : 0},
                           {"income", static_cast<double>(earned) / static_cast<double>(lastSeconds_.size())},
                           {"areas", WorldAreas().size()},
                           {"workers", HiredWorkers()},
                           {"bought", std::move(bought)},
                           {"rssKb", ResidentKb()}};
    report << line.dump() << '\n';
}

// The caller passes an empty string: differences are appended to it, and the result is simply
// whether it stayed empty.
bool BotLedger::SaveConsistent(std::string& why) const {
    const ProgressStore& store = engine_.store();
    game::PlayerDisplay* p = WorldPlayer();
    LevelManager* lm = LevelManager::instance;
    if (!p || !lm) {
        why = "no world to compare";
        return false;
    }
    // A key the game never wrote reads as what the game starts from (0 for the level, the wallet
    // and the trophies); the counted upgrades are compared only once bought, so a missing one stays -1.
    auto expect = [&](const std::string& key, int game, int missing = -1) {
        int saved = store.GetInt(key, missing);
        if (saved != game)
            why += " " + key + " saved " + std::to_string(saved) + ", game " + std::to_string(game);
    };
    std::map<int, int> stackCounts;  // by sport index
    expect(std::string(game::keys::kLevel), lm->level, 0);
    expect(std::string(game::keys::kMoney), p->myMoney, 0);
    expect(std::string(game::keys::kTrophy), p->trophyCount, 0);
    for (game::PlatformDisplay* area : WorldAreas()) {
        int n = area->platformNumber;
        if (PlatformTriggerSystem* c = area->upgradeCenter.get()) {
            if (c->activeAiCount > 0) expect(NumberedKey(game::keys::kAiCount, n), c->activeAiCount);
            if (c->delayCount > 0) expect(NumberedKey(game::keys::kDelayCount, n), c->delayCount);
            // Centers of one sport share the key; the one that bought last counts the most.
            int& shared = stackCounts[c->upgradeCenterIndex];
            // A sport seen first starts from 0 in the map. Two centers of one sport with counts 2
            // and 4 are checked once, as 4.
            shared = std::max(shared, c->stackCount);
        }
        if (PlatformTriggerSystem* buy = BuyStation(*area)) {
            if (buy->complate) expect(NumberedKey(game::keys::kComplate, n), 1);
            if (buy->takedMoney > 0) expect(NumberedKey(game::keys::kTakedMoney, n), buy->takedMoney);
        }
    }
    // Has to follow the area loop, as the highest count of a sport is known only after its last
    // center.
    for (auto [index, count] : stackCounts)
        if (count > 0) expect(NumberedKey(game::keys::kStackCount, index), count);
    return why.empty();
}

void BotLedger::PrintTable(std::FILE* out, double minutes, unsigned seed) const {
    std::fprintf(out, "Bot run: seed %u, %s of play from the first tap\n\n", seed,
                 Clock(minutes * 60).c_str());

    std::fprintf(out, "First purchase: ");
    if (purchases_.empty()) {
        std::fprintf(out, "none\n");
    } else {
        const Purchase& f = purchases_.front();
        std::fprintf(out, "%s, %s on area %d for %d$\n", Clock(f.t).c_str(), f.what.c_str(), f.area, f.price);
    }

    std::fprintf(out, "\nAreas      bought at  after the one before  price\n");
    // The first area is measured from the first tap. Areas bought at 2:05 and 5:00 show gaps of
    // 2:05 and 2:55.
    double before = 0;
    for (const Purchase& b : purchases_) {
        if (b.what != "area") continue;
        std::fprintf(out, "  area %-4d %-10s %-21s %d$\n", b.area, Clock(b.t).c_str(),
                     Clock(b.t - before).c_str(), b.price);
        before = b.t;
    }

    std::fprintf(out, "\nMinute  income $/min  idle $/min (workers)\n");
    // The last frame may open one more minute: only whole minutes of play are listed.
    for (size_t m = 0; m < minutes_.size() && static_cast<double>(m) < minutes; ++m)
        std::fprintf(out, "  %-5zu %-13d %d\n", m + 1, minutes_[m].earned, minutes_[m].idle);

    std::fprintf(out, "\nBought     what    area  price\n");
    for (const Purchase& b : purchases_)
        std::fprintf(out, "  %-8s %-7s %-5d %d$\n", Clock(b.t).c_str(), b.what.c_str(), b.area, b.price);

    std::fprintf(out, "\nLog: %d warnings, %d errors\n", warnings_, errors_);
    for (const std::string& line : firstProblems_) std::fprintf(out, "  %s\n", line.c_str());
    std::string why;
    bool consistent = SaveConsistent(why);
    // Each difference begins with a space of its own, so "no:" needs none after it.
    std::fprintf(out, "Save consistent: %s%s\n", consistent ? "yes" : "no:", why.c_str());
}

}  // namespace sp

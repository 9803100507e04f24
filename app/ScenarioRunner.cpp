/*
 * Turns scenario text into a list of commands and plays them against the engine in fixed steps.
 * Parse checks the text and fills the list without touching the engine; Run then walks the list.
 * Time passes only in frames and wait, through RunFrames; the other commands act between frames.
 * Commands that depend on the game go to the host, whose non-empty answer ends the run with an
 * error naming the line. Keys waiting for a frame, the closed-window flag and the log position
 * already dumped live in the runner, so they carry over from one command to the next.
 */
#include "app/ScenarioRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace sp {

// The base answers are refusals, so a host that leaves a command out makes a scenario using it
// fail at that line instead of passing as if it had worked.
std::string ScenarioHost::Tap(std::string_view name) {
    return "no button is bound to '" + std::string(name) + "'";
}
std::string ScenarioHost::Call(std::string_view name) {
    return "nothing defines an operation '" + std::string(name) + "'";
}
std::string ScenarioHost::Goto(std::string_view, int) {
    return "there are no places to go to yet";
}
std::string ScenarioHost::Teleport(float, float) {
    return "there is no player to teleport";
}
std::string ScenarioHost::Reload() {
    return "this run has no scene to reload";
}
// Adds nothing: a dump then holds just the fields the runner writes itself.
void ScenarioHost::DescribeState(nlohmann::json&) {}

ScenarioRunner::ScenarioRunner(Engine& engine, ScenarioHost& host, float dt, int screenWidth,
                               int screenHeight)
    : engine_(engine), host_(host), dt_(dt), height_(screenHeight) {
    engine_.input().screenSize = {static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
}

namespace {

// Takes a word only if all of it is a finite number. `out` may be written even when the answer is
// false.
bool ParseNumber(const std::string& word, double& out) {
    // strtod consumes nothing of an empty word, so the end test below would pass it as 0.
    if (word.empty()) return false;
    char* end = nullptr;
    out = std::strtod(word.c_str(), &end);
    // "12px" stops at 'p' and is refused; "nan", "inf" and an overflowing "1e999" parse to the end
    // but are not finite.
    return *end == '\0' && std::isfinite(out);
}

// Judges the value, not the spelling: "1e3" passes as 1000. The bound keeps later casts to int in
// range. Negatives pass, so callers that need a count test the sign themselves.
bool ParseWhole(const std::string& word, double& out) {
    return ParseNumber(word, out) && out == std::floor(out) && std::abs(out) < 1e9;
}

// Pixels and world units become floats: past this they lose their meaning, and past
// the float range their conversion is undefined.
constexpr double kMaxCoordinate = 1e6;

bool ParseCoordinate(const std::string& word, double& out) {
    return ParseNumber(word, out) && std::abs(out) <= kMaxCoordinate;
}

// The input axes a scenario may set; Input keeps names by view, so they are these literals.
constexpr std::string_view kAxes[] = {"Horizontal", "Vertical"};

// Returns the literal from kAxes, not the caller's word, so the view stays valid after the command
// is gone. An empty view means no such axis.
std::string_view AxisNamed(std::string_view word) {
    for (std::string_view axis : kAxes)
        if (axis == word) return axis;
    return {};
}

}  // namespace

// Messages quote what the scenario wrote, but never more than a line's worth of it.
std::string ScenarioExcerpt(std::string_view text, size_t max) {
    // The dots come on top of `max`: with 80, a longer text gives 83 characters.
    if (text.size() <= max) return std::string(text);
    return std::string(text.substr(0, max)) + "...";
}

namespace {}  // namespace

// Stops at the first bad line. Commands are appended to `out`, which is not cleared first, so
// after a failure it still holds those from the lines before.
bool ScenarioRunner::Parse(std::string_view text, const std::string& fileName,
                           std::vector<ScenarioCommand>& out, std::string& error) const {
    using Kind = ScenarioCommand::Kind;
    std::istringstream lines{std::string(text)};
    std::string raw;
    int lineNo = 0;
    while (std::getline(lines, raw)) {
        ++lineNo;
        // Without a '#', find gives npos and substr keeps the whole line. A '#' cuts even inside a
        // word, so no name or key can contain one.
        std::string line = raw.substr(0, raw.find('#'));
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        // Blank and comment-only lines are skipped after being counted, so reported line numbers
        // match the file.
        if (w.empty()) continue;
        auto fail = [&](const std::string& why) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + why + ": '" + ScenarioExcerpt(raw) + "'";
            return false;
        };
        // `w` includes the command itself, hence n + 1. Each branch tests this first, which is
        // what makes reading w[1] and w[2] valid.
        auto want = [&](size_t n) { return w.size() == n + 1; };
        // Filled by position: the first 0 lands in `whole`, the second in `a`, and `b` keeps its
        // default. Only store reads `whole`, and it sets it itself.
        ScenarioCommand c{Kind::Dump, lineNo, raw, {}, 0, 0};
        const std::string& cmd = w[0];
        if (cmd == "frames") {
            if (!want(1) || !ParseWhole(w[1], c.a) || c.a < 0)
                return fail("frames needs a whole number of frames");
            c.kind = Kind::Frames;
        } else if (cmd == "wait") {
            if (!want(1) || !ParseNumber(w[1], c.a) || c.a < 0 || c.a > 1e6)
                return fail("wait needs seconds");
            c.kind = Kind::Wait;
        } else if (cmd == "press" || cmd == "move") {
            if (!want(2) || !ParseCoordinate(w[1], c.a) || !ParseCoordinate(w[2], c.b))
                return fail(cmd + " needs a pixel X and Y");
            c.kind = cmd == "press" ? Kind::Press : Kind::Move;
        } else if (cmd == "release" || cmd == "pause" || cmd == "resume" || cmd == "quit" || cmd == "dump" ||
                   cmd == "reload") {
            if (!want(0)) return fail(cmd + " takes nothing after it");
            c.kind = cmd == "release"  ? Kind::Release
                     : cmd == "pause"  ? Kind::Pause
                     : cmd == "resume" ? Kind::Resume
                     : cmd == "quit"   ? Kind::Quit
                     : cmd == "reload" ? Kind::Reload
                                       : Kind::Dump;
        } else if (cmd == "axis") {
            if (!want(2) || AxisNamed(w[1]).empty() || !ParseNumber(w[2], c.a) || c.a < -1 || c.a > 1)
                return fail("axis needs Horizontal or Vertical and a value from -1 to 1");
            c.kind = Kind::Axis;
            c.word = w[1];
        } else if (cmd == "key") {
            Key k;
            if (!want(1) || !KeyFromName(w[1], k))
                return fail("key needs a letter, Escape, Space, Up or Down");
            c.kind = Kind::Key;
            c.word = w[1];
            // The key code travels as a number in `a`; Run turns it back into an int.
            c.a = static_cast<double>(k);
        } else if (cmd == "tap") {
            if (!want(1)) return fail("tap needs a button name");
            c.kind = Kind::Tap;
            c.word = w[1];
        } else if (cmd == "call") {
            if (!want(1)) return fail("call needs an operation name");
            c.kind = Kind::Call;
            c.word = w[1];
        } else if (cmd == "goto") {
            // Only the sign and wholeness are checked here; whether the area exists is for the
            // host to answer.
            if (!want(2) || !ParseWhole(w[2], c.a) || c.a < 0)
                return fail("goto needs a place and an area number");
            c.kind = Kind::Goto;
            c.word = w[1];
        } else if (cmd == "teleport") {
            if (!want(2) || !ParseCoordinate(w[1], c.a) || !ParseCoordinate(w[2], c.b))
                return fail("teleport needs world X and Z");
            c.kind = Kind::Teleport;
        } else if (cmd == "store") {
            if (!want(2) || !ParseNumber(w[2], c.a)) return fail("store needs a key and a number");
            // The spelling picks the type: "5" is stored as an int, "5.0" and "5e0" as floats.
            c.whole = w[2].find_first_of(".eE") == std::string::npos;
            // Refuses integers of a billion or more in size, which Run could not be sure to fit in
            // an int.
            if (c.whole && !ParseWhole(w[2], c.a))
                return fail("store needs a whole number or one with a point");
            c.kind = Kind::Store;
            c.word = w[1];
        } else {
            return fail("unknown command '" + ScenarioExcerpt(cmd) + "'");
        }
        out.push_back(std::move(c));
    }
    return true;
}

// Pending keys go into the first frame only: after `key`, `frames 5` shows the press in frame one.
// With a count of 0 they stay queued for a later call.
void ScenarioRunner::RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) {
        // A `key` press shows in exactly one frame.
        for (int k : pendingKeys_) engine_.input().PressKey(static_cast<Key>(k));
        engine_.Frame(dt_);
        for (int k : pendingKeys_) engine_.input().ReleaseKey(static_cast<Key>(k));
        if (!pendingKeys_.empty()) engine_.input().EndFrame();
        pendingKeys_.clear();
        // A scene that asked to be loaded again is, between frames, as the window does it.
        if (engine_.application().reloadRequested) {
            // Cleared before the reload, so a request raised while the scene is rebuilt is kept
            // for the next frame.
            engine_.application().reloadRequested = false;
            host_.Reload();
        }
        // An empty afterFrame means no one is watching and the loop just goes on.
        if (afterFrame && !afterFrame()) {
            stopped_ = true;
            return;
        }
    }
}

// Returns true for early ends too: a quit or a closed window is not a failure. After a refusal the
// remaining commands are not run.
bool ScenarioRunner::Run(const std::vector<ScenarioCommand>& commands, const std::string& fileName,
                         std::ostream& out, std::string& error) {
    using Kind = ScenarioCommand::Kind;
    for (const ScenarioCommand& c : commands) {
        std::string why;
        // Worked out for each command, but only press and move use it. With a height of 720, row
        // 100 from the top becomes 620.
        glm::vec2 pixel(static_cast<float>(c.a),
                        static_cast<float>(height_ - c.b));  // top-left -> bottom-left
        switch (c.kind) {
            case Kind::Frames:
                RunFrames(static_cast<long long>(c.a));
                break;
            case Kind::Wait:
                // Rounds up to whole frames: with a step of 0.25, waiting 0.6 gives 2.4, so 3
                // frames. The small subtraction keeps a quotient a hair above a whole number from
                // costing an extra frame; a wait of 0 runs none.
                RunFrames(static_cast<long long>(std::ceil(c.a / dt_ - 1e-6)));
                break;
            case Kind::Press:
                engine_.input().PressPointer(pixel);
                break;
            case Kind::Move:
                engine_.input().MovePointer(pixel);
                break;
            case Kind::Release:
                engine_.input().ReleasePointer();
                break;
            case Kind::Key:
                // Only queued: several key lines in a row are pressed together in the next frame.
                pendingKeys_.push_back(static_cast<int>(c.a));
                break;
            case Kind::Tap:
                why = host_.Tap(c.word);
                break;
            case Kind::Call:
                why = host_.Call(c.word);
                break;
            case Kind::Goto:
                why = host_.Goto(c.word, static_cast<int>(c.a));
                break;
            case Kind::Teleport:
                why = host_.Teleport(static_cast<float>(c.a), static_cast<float>(c.b));
                break;
            case Kind::Axis:
                engine_.input().SetAxis(AxisNamed(c.word), static_cast<float>(c.a));
                break;
            case Kind::Reload:
                why = host_.Reload();
                break;
            case Kind::Pause:
                engine_.ApplicationPause(true);
                break;
            case Kind::Resume:
                engine_.ApplicationPause(false);
                break;
            case Kind::Quit:
                engine_.ApplicationQuit();
                return true;
            case Kind::Dump:
                Dump(out);
                break;
            case Kind::Store:
                // The world reads its saved values as it starts: later writes would not be seen.
                if (engine_.time().frameCount > 0) {
                    why = "store comes before the first frame of a run";
                } else if (c.whole) {
                    engine_.store().SetInt(c.word, static_cast<int>(c.a));
                } else {
                    engine_.store().SetFloat(c.word, static_cast<float>(c.a));
                }
                break;
        }
        // Tested before `why`, so a closed window ends the run quietly.
        if (stopped_) return true;
        if (!why.empty()) {
            // A host's reason may quote a name from the line: cut both.
            error = fileName + ":" + std::to_string(c.line) + ": " + ScenarioExcerpt(why, 160) + ": '" +
                    ScenarioExcerpt(c.text) + "'";
            return false;
        }
        // Looked at between commands, not between frames: a quit the game asks for in the middle
        // of `frames 600` takes effect after RunFrames returns.
        if (engine_.application().quitRequested) {
            engine_.ApplicationQuit();
            return true;
        }
    }
    return true;
}

// Writes one JSON object on one line. The host fills in its part after time and frame but before
// log, analytics, sounds and haptics, so those four keys replace any it set under the same name.
void ScenarioRunner::Dump(std::ostream& out) {
    nlohmann::json state;
    state["t"] = engine_.time().time;
    state["frame"] = engine_.time().frameCount;
    host_.DescribeState(state);

    // Since the previous dump.
    nlohmann::json log = nlohmann::json::array();
    const auto& lines = engine_.log().lines();
    unsigned long long fresh = engine_.log().totalWritten() - logTotal_;
    // The log may hold fewer lines than were written since the last dump, so the count is capped
    // to keep the subtraction from wrapping. With 100 lines held, 3 fresh ones start at 97, while
    // 120 fresh ones start at 0.
    size_t start = lines.size() - static_cast<size_t>(std::min<unsigned long long>(fresh, lines.size()));
    for (size_t i = start; i < lines.size(); ++i) log.push_back(lines[i].text);
    logTotal_ = engine_.log().totalWritten();
    state["log"] = std::move(log);

    // Each record is handed over once, so a long run keeps only what is still to dump.
    nlohmann::json analytics = nlohmann::json::array();
    for (const auto& e : engine_.analytics().TakeEvents())
        analytics.push_back({{"status", ProgressionStatusName(e.status)}, {"name", e.name}});
    state["analytics"] = std::move(analytics);

    nlohmann::json sounds = nlohmann::json::array();
    // Other audio back ends record nothing to read, so the list is written empty and the key is
    // still there. Plays that were not audible are taken from the record but left out.
    if (auto* audio = dynamic_cast<RecordingAudio*>(&engine_.audio()))
        for (const auto& p : audio->played.Take())
            if (p.audible) sounds.push_back(p.clip);
    state["sounds"] = std::move(sounds);

    nlohmann::json haptics = nlohmann::json::array();
    if (auto* h = dynamic_cast<RecordingHaptics*>(&engine_.haptics()))
        for (HapticPulse pulse : h->pulses.Take())
            haptics.push_back(pulse == HapticPulse::Light ? "light" : "heavy");
    state["haptics"] = std::move(haptics);
    out << state.dump() << '\n';
    // Flushed per dump, so whoever reads the output sees each state while the run goes on.
    out.flush();
}

}  // namespace sp

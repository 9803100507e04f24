// The automation runner: plays a scenario file against the engine, one frame per
// fixed step, and prints state dumps as JSON lines. Headless it only steps; in a
// window or the browser each frame is also drawn (afterFrame).
//
// Commands, one per line ('#' starts a comment):
//   frames N | wait S | press X Y | move X Y | release | key K | tap NAME
//   call NAME | goto PLACE AREA | teleport X Z | axis NAME VALUE | reload | pause | resume | quit
//   dump
//   store KEY VALUE (before the first frame: a saved value the game then starts from)
// Pointer pixels are measured from the top-left corner of the screen.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace sp {

class Engine;

// At most `max` characters of `text`, with "..." when it was longer: for quoting a scenario in a message.
std::string ScenarioExcerpt(std::string_view text, size_t max = 80);

// What the game adds to the runner: named buttons, places, and its state.
class ScenarioHost {
public:
    virtual ~ScenarioHost() = default;
    // Each returns an empty string on success, else why it could not be done.
    virtual std::string Tap(std::string_view name);
    // Runs the operation bound to NAME, as a button or an animation event bound to it would.
    virtual std::string Call(std::string_view name);
    virtual std::string Goto(std::string_view place, int area);
    virtual std::string Teleport(float x, float z);
    // Unloads the scene and builds it again (what survives a scene load stays).
    virtual std::string Reload();
    virtual void DescribeState(nlohmann::json& state);
};

struct ScenarioCommand {
    enum class Kind {
        Frames,
        Wait,
        Press,
        Move,
        Release,
        Key,
        Tap,
        Call,
        Goto,
        Teleport,
        Axis,
        Reload,
        Pause,
        Resume,
        Quit,
        Dump,
        Store
    };
    Kind kind;
    int line;
    std::string text;   // the line as written, for messages
    std::string word;   // Key, Tap, Axis, Call: the name; Goto: the place; Store: the key
    bool whole = true;  // Store: an int (else a float)
    double a = 0, b = 0;
};

class ScenarioRunner {
public:
    ScenarioRunner(Engine& engine, ScenarioHost& host, float dt, int screenWidth, int screenHeight);

    // Parses a whole scenario; on a bad line returns false with "FILE:LINE: why".
    bool Parse(std::string_view text, const std::string& fileName, std::vector<ScenarioCommand>& out,
               std::string& error) const;
    // Runs commands, writing dumps to `out`. Returns false with a message naming the line on failure.
    bool Run(const std::vector<ScenarioCommand>& commands, const std::string& fileName, std::ostream& out,
             std::string& error);
    void RunFrames(long long count);
    void Dump(std::ostream& out);

    // Called after every frame the runner runs; the window draws and polls events here.
    // Returning false ends the run early (the window was closed).
    std::function<bool()> afterFrame;

private:
    Engine& engine_;
    ScenarioHost& host_;
    float dt_;
    int height_;  // pointer rows are counted from the top; the input counts from the bottom
    std::vector<int> pendingKeys_;
    unsigned long long logTotal_ = 0;
    bool stopped_ = false;
};

}  // namespace sp

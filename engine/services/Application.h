// Application-wide settings the front end reads, and the requests to quit and to load the scene again.
#pragma once

namespace sp {

struct Application {
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;

    int targetFrameRate = -1;         // frames per second the front end aims for; -1 is the platform default
    int sleepTimeout = kSystemSleep;  // kNeverSleep keeps the screen on
    bool quitRequested = false;
    bool reloadRequested = false;  // the host builds the scene again after this frame

    void Quit() { quitRequested = true; }
    void ReloadScene() { reloadRequested = true; }
};

}  // namespace sp

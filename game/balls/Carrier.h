// Who touched a ball: the player, or one AI worker. A worker carrier names the
// worker so the ball can fill that worker's stack.
#pragma once

namespace sp::game {

class BallCarrier;

class Carrier {
public:
    static Carrier Player() { return Carrier(nullptr); }
    static Carrier Worker(BallCarrier& worker) { return Carrier(&worker); }

    bool IsPlayer() const { return worker_ == nullptr; }
    BallCarrier* worker() const { return worker_; }  // null for the player

private:
    explicit Carrier(BallCarrier* worker) : worker_(worker) {}
    BallCarrier* worker_;
};

}  // namespace sp::game

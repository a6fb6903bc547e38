#pragma once

// A program's description of its window on the desktop's accessibility bus
// (AT-SPI over D-Bus), as a hostile or broken program gives it, for the
// tests of those who read the bus: its one top-level window, titled and of
// the role given, holds a tree of one shape:
//
//   wide     every object claims 2^31-1 children
//   deep     an endless chain, one child below the other
//   cycle    two objects each the other's child, and their own
//   stalls   objects of 4,000 children; after a few answers, none at all
//   slow     as wide, each answer given after 20 ms
//
// The calls run on a thread of their own, so the client's other commands
// go on meanwhile.

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class AccessibleTree {
public:
    // Joins the bus and waits until its registry lists the program; nothing
    // (with the reason in error) when the shape is unknown or the session
    // has no accessibility bus.
    static std::unique_ptr<AccessibleTree> publish(const std::string& shape,
                                                   const std::string& role,
                                                   const std::string& title, std::string& error);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // The calls the program received, answered or not.
    long calls() const { return calls_.load(); }

    struct State;

private:
    AccessibleTree() = default;

    std::unique_ptr<State> state_;
    std::thread thread_;
    std::atomic<long> calls_{0};
};

#pragma once
// A step that runs when the scope ends, however it ends: a button enabled again, connections
// closed after a command that may raise. An error of the step itself is swallowed (the scope
// may already be ending with an error of its own).
#include <functional>
#include <utility>

class AtExit {
 public:
  explicit AtExit(std::function<void()> step) : step_(std::move(step)) {}
  ~AtExit() {
    try {
      step_();
    } catch (...) {
    }
  }
  AtExit(const AtExit&) = delete;
  AtExit& operator=(const AtExit&) = delete;

 private:
  std::function<void()> step_;
};

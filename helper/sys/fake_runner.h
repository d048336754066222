// A Runner for tests: records every command and answers from a script.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "sys/runner.h"

namespace sys {

class FakeRunner final : public Runner {
 public:
  using Answer = base::Result<Output>;

  // A command whose program and first arguments equal `words` takes the rule's answers in
  // order, and the last one again once they run out; the longest matching rule wins, and a
  // second On with the same words queues behind the first. A command that matches no rule
  // exits with status 0 and prints nothing.
  void On(std::vector<std::string> words, Answer answer);

  static Answer Exit(int status, std::string out = "", std::string err = "");

  base::Result<Output> Run(const Command& command) override;

  [[nodiscard]] std::vector<Command> Calls() const;
  // Each call as Describe gives it, which reads well in test failures.
  [[nodiscard]] std::vector<std::string> Lines() const;
  void ClearCalls();

 private:
  struct Rule {
    std::vector<std::string> words;
    std::deque<Answer> answers;
  };

  mutable std::mutex mu_;  // guards both members
  std::vector<Rule> rules_;
  std::vector<Command> calls_;
};

}  // namespace sys

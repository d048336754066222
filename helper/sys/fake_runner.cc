/*
 * Answers commands from scripted rules and keeps a log of what was asked. On files answers under a
 * list of leading words; Run logs the command, picks the longest rule that matches and takes its
 * next answer. Calls and Lines read the log back, under the same mutex.
 */
#include "sys/fake_runner.h"

#include <algorithm>

namespace sys {
namespace {

bool Matches(const std::vector<std::string>& words, const Command& c) {
  // The extra 1 is the program itself. The size check must come before std::equal, which reads the
  // arguments without a bound of its own.
  if (words.empty() || words.size() > c.args.size() + 1 || words[0] != c.program) return false;
  return std::equal(words.begin() + 1, words.end(), c.args.begin());
}

}  // namespace

void FakeRunner::On(std::vector<std::string> words, Answer answer) {
  std::lock_guard lock(mu_);
  for (auto& r : rules_) {
    if (r.words == words) {
      r.answers.push_back(std::move(answer));
      return;
    }
  }
  rules_.push_back(Rule{std::move(words), {std::move(answer)}});
}

FakeRunner::Answer FakeRunner::Exit(int status, std::string out, std::string err) {
  return Output{status, 0, std::move(out), std::move(err)};
}

base::Result<Output> FakeRunner::Run(const Command& command) {
  std::lock_guard lock(mu_);
  calls_.push_back(command);
  Rule* best = nullptr;
  for (auto& r : rules_) {
    if (Matches(r.words, command) && (best == nullptr || r.words.size() > best->words.size())) {
      best = &r;
    }
  }
  if (best == nullptr) return Output{};
  Answer a = best->answers.front();
  // The last answer is never removed, so front() always has one: answers A, B give A, B, B.
  if (best->answers.size() > 1) best->answers.pop_front();
  return a;
}

std::vector<Command> FakeRunner::Calls() const {
  std::lock_guard lock(mu_);
  return calls_;
}

std::vector<std::string> FakeRunner::Lines() const {
  std::lock_guard lock(mu_);
  std::vector<std::string> lines;
  for (const auto& c : calls_) lines.push_back(Describe(c));
  return lines;
}

void FakeRunner::ClearCalls() {
  std::lock_guard lock(mu_);
  calls_.clear();
}

}  // namespace sys

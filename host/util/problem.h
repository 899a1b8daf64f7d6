// How the host says that something went wrong, one way for each kind:
//   Problem    a check: nothing when all is well, else the plain line that
//              says what is wrong;
//   Result<T>  a value that may fail: the value, or the line that says
//              why there is none.
// A run that fails on the way says so through Machine::fail; exceptions
// stay for the quit and the program's replacement.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace vpc {

// A problem in one plain line; nothing means all is well.
using Problem = std::optional<std::string>;

// The reason a Result holds in place of its value: `return Failure{why};`.
struct Failure {
  std::string why;
};

template <class T>
class [[nodiscard]] Result {
 public:
  Result(T value) : held_(std::in_place_index<0>, std::move(value)) {}  // NOLINT: a value is a success
  Result(Failure failure) : held_(std::in_place_index<1>, std::move(failure.why)) {}  // NOLINT

  bool ok() const { return held_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; only when ok().
  T& operator*() & { return std::get<0>(held_); }
  const T& operator*() const& { return std::get<0>(held_); }
  T&& operator*() && { return std::get<0>(std::move(held_)); }
  T* operator->() { return &std::get<0>(held_); }
  const T* operator->() const { return &std::get<0>(held_); }

  // Why there is no value; only when !ok().
  const std::string& why() const { return std::get<1>(held_); }

 private:
  std::variant<T, std::string> held_;
};

}  // namespace vpc

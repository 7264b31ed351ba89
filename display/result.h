#pragma once

// The one way an operation that can fail says so: it returns a Result, which holds either its
// value or the reason it failed, and which the caller cannot silently drop.

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace display {

// Why something failed, as the user reads it: Spanish, naming the file or the thing and the
// reason. `error` carries the services' error number (5, 7, 53) where the failure is one of
// theirs, else 0.
struct Failure {
  std::string message;
  int error = 0;
};

// A value of type T, or the reason E it could not be had.
template <class T, class E = Failure>
class [[nodiscard]] Result {
 public:
  // Implicit both ways, so that a function returns its value or its failure as it stands.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}      // NOLINT
  Result(E failure) : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const {
    assert(ok());
    return std::get<0>(state_);
  }
  T& operator*() { return value(); }
  const T& operator*() const { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& failure() const {
    assert(!ok());
    return std::get<1>(state_);
  }

 private:
  std::variant<T, E> state_;
};

// Nothing to give back but success or the reason it failed.
struct Done {};
using Status = Result<Done>;

}  // namespace display

// The propagation of a failure. Each evaluates `expr`, a Result, once; when it failed, the
// enclosing function returns that failure as it stands (its own Result must take that failure
// type). OSC_ASSIGN_OR_RETURN then moves the value into `lhs`, a declaration or a variable; it
// expands to more than one statement, so it cannot be the body of an if or a loop without braces.
#define OSC_TRY(expr)                            \
  do {                                           \
    if (auto&& osc_tried = (expr); !osc_tried) { \
      return osc_tried.failure();                \
    }                                            \
  } while (false)

#define OSC_ASSIGN_OR_RETURN(lhs, expr) \
  OSC_ASSIGN_OR_RETURN_WITH(OSC_RESULT_CONCAT(osc_result_, __LINE__), lhs, expr)

#define OSC_RESULT_CONCAT_INNER(a, b) a##b
#define OSC_RESULT_CONCAT(a, b) OSC_RESULT_CONCAT_INNER(a, b)
// `result` names a variable and `lhs` may be a declaration: neither can be put in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define OSC_ASSIGN_OR_RETURN_WITH(result, lhs, expr) \
  auto result = (expr);                              \
  if (!result) return result.failure();              \
  lhs = std::move(*result)
// NOLINTEND(bugprone-macro-parentheses)

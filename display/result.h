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

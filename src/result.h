/*
 * Carries one outcome of a call, a value or an error message, in a variant whose index tells
 * which.
 */
#pragma once
// Results, not exceptions, across threads and the page bridge.
#include <string>
#include <utility>
#include <variant>

namespace tafu {

struct Error {
  std::string message;
};

template <typename T>
class Result {
 public:
  Result(T value) : v_(std::move(value)) {}
  Result(Error error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  // Throws std::bad_variant_access when the result holds an error, so ok() comes first.
  const T& value() const { return std::get<0>(v_); }
  T& value() { return std::get<0>(v_); }
  const std::string& error() const { return std::get<1>(v_).message; }

 private:
  std::variant<T, Error> v_;
};

struct Ok {};
using VoidResult = Result<Ok>;

}  // namespace tafu

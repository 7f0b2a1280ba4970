#pragma once

// runner::Result, a value or an error, as the runner's and the golden
// component's fallible functions return it, and runner::Err, which makes the error.

#include <type_traits>
#include <utility>
#include <variant>

namespace runner {

// The error half of a Result, so that `return Err{e};` reads as what it is.
template <class E>
struct Err {
    E error;
};
template <class E>
Err(E) -> Err<E>;

// A value or an error. The runner's own errors travel as Results until they
// reach the top; only failures of a case are raised.
template <class T, class E>
class [[nodiscard]] Result {
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    template <class F>
    Result(Err<F> error) : state_(std::in_place_index<1>, std::move(error.error)) {}

    bool has_value() const { return state_.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    E& error() & { return std::get<1>(state_); }
    const E& error() const& { return std::get<1>(state_); }
    E&& error() && { return std::get<1>(std::move(state_)); }

private:
    std::variant<T, E> state_;
};

// Success without a value, or an error.
template <class E>
class [[nodiscard]] Result<void, E> {
public:
    Result() = default;
    template <class F>
    Result(Err<F> error) : error_(std::move(error.error)), failed_(true) {}

    bool has_value() const { return !failed_; }
    explicit operator bool() const { return has_value(); }

    E& error() & { return error_; }
    const E& error() const& { return error_; }

private:
    E error_{};
    bool failed_ = false;
};

}  // namespace runner

// How every part below the program's top fails: it returns a result, the value or the failure,
// and goes no further. Only the top (app and the entry points) turns a failure into a console
// line, an exit code or the program's run-time error end.
#pragma once

#include <cerrno>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

// The run time's number for a write that stores fewer bytes than asked, a full disk among them.
inline constexpr int kDiskFullError = 101;

// The error number of a failed write or flush: a full disk is 101, as a short write is.
constexpr int ErrorNumberOfWrite(int system_error) {
    return system_error == ENOSPC ? kDiskFullError : system_error;
}

struct Failure {
    int error_number = 0;  // the system's, or kDiskFullError; 0 for an input that is wrong
    std::string place;     // what failed on what ("write output.raw"), or where ("byte 12")
    std::string message;   // what is wrong, where the error number does not say it
    // A file written whole that could not take its name's place: it fails as its create would.
    bool unplaced = false;
};

// What a call on a file that failed with `error_number` says of itself.
inline Failure FileFailure(std::string_view operation, std::string_view name, int error_number) {
    return {error_number, std::string(operation) + " " + std::string(name), {}, false};
}

// Done, with nothing to give.
struct Done {};

template <typename T>
class [[nodiscard]] Result {
public:
    Result() requires std::is_default_constructible_v<T>
    = default;
    Result(T value) : held_(std::move(value)) {}
    Result(Failure failure) : held_(std::move(failure)) {}

    bool ok() const { return held_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& operator*() { return std::get<0>(held_); }
    const T& operator*() const { return std::get<0>(held_); }
    T* operator->() { return &std::get<0>(held_); }
    const T* operator->() const { return &std::get<0>(held_); }
    const Failure& failure() const { return std::get<1>(held_); }

private:
    std::variant<T, Failure> held_;
};

using Status = Result<Done>;

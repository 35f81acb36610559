// Basic vocabulary of the writer simulator: the variant, firmware versions and the error value
// every fallible call returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace sim {

enum class Variant { Gang, Single };

inline constexpr int kGangSockets = 8;
inline constexpr int kSettingSlots = 8;
inline constexpr int SocketCount(Variant variant) {
    return variant == Variant::Gang ? 8 : 1;
}

// Two version bytes as the writer reports them: major first.
struct FirmwareVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
    bool operator==(const FirmwareVersion&) const = default;
};

// Codes of the simulator's own failures (storage, seeding, option texts).
enum class ErrorCode {
    FileUnreadable = 1,
    BadFormat = 2,
    BadSlot = 3,
    WriteFailed = 4,
    TooLarge = 5,
    BadOption = 6,
    SocketFailed = 7,
};

struct Error {
    ErrorCode code;
    std::string text;
};

// A value or the reason there is none.
template <typename T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    Result(Error error) : state_(std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    const Error& error() const { return std::get<1>(state_); }

  private:
    std::variant<T, Error> state_;
};

// Outcome of a call that produces nothing but may fail.
using Status = std::optional<Error>;

}  // namespace sim

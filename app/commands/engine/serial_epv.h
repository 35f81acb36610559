// The gang writer's serial-number EPV as the main window runs it: armed with the confirmed
// settings, it replaces the EPV; before each run the values are laid out over the sockets (the
// first socket's value counted on by the socket's index), after it every socket's value is shown
// (or listed as missing when the socket failed) and the start value moves past the last socket.
#pragma once

#include <commands/serial_numbers.h>
#include <devctl/qel.h>

#include <array>
#include <optional>
#include <string>

#include "language.h"
#include "serial_settings.h"

namespace qelshell {

// The serial-number group of the main window; all empty while not armed.
struct SerialGroupTexts {
    bool armed = false;
    std::string address;    // "%x"
    std::string size;       // "%d"
    std::string data;       // the next start value, two digits per byte
    std::string algorithm;  // "+1" or "-1"
};

// What a finished run shows.
struct SerialRunResults {
    // Per socket: the two value cells (upper, lower), both empty for a failed socket; nullopt
    // for a socket that did not take part.
    std::array<std::optional<qel::commands::SerialCells>, QelSOCKETS> cells;
    std::string missing;  // the failed sockets' values, one line; empty when none failed
};

class SerialEpvArming {
  public:
    const SerialSettings& Settings() const { return settings_; }
    bool On() const { return on_; }

    // The settings dialog was confirmed: the next EPVs are serial-number EPVs.
    void Arm(const SerialSettings& settings);
    // The dialog was cancelled or the check box cleared. The settings stay for the next opening.
    void Disarm() { on_ = false; }

    SerialGroupTexts GroupTexts() const;
    qel::commands::SerialPlan Plan() const;

    // The first of the fitted sockets (SocketEnabled) whose value would wrap past the end of the
    // size and repeat a number an earlier target carries; nullopt when none would.
    std::optional<unsigned> FirstWrappingSocket(const SessionBlock& session) const;
    // The value socket `index` gets in the next run.
    uint64_t SocketValue(unsigned index) const;

    // Before the run: address, size and every socket's value into the session.
    void LayOut(SessionBlock& session) const;

    // After the run (success or failure): each taking part socket's value or its absence, and
    // the start value of the next run: one step past the last socket that took part.
    SerialRunResults TakeResults(const SessionBlock& session);

  private:
    SerialSettings settings_;
    bool on_ = false;
};

// The question asked before a run whose values would wrap: names the socket (1-based) and the
// value it would write.
std::string SerialWrapQuestion(unsigned socket, const std::string& value, Language language);
// Traced when the operator declines it.
inline constexpr const char* kSerialWrapDeclinedLine =
    ">>COMMAND: Serial Epv cancelled: the serial numbers would wrap";

}  // namespace qelshell

// How a simulated writer is built: its variant, storage, fitted sockets, speed, versions and the
// faults it is told to show.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/seed.h"
#include "sim/types.h"

namespace sim {

// A target status code that a socket reports for device commands.
struct TargetFault {
    int socket = 1;       // 1..8
    uint8_t command = 0;  // device command code; 0 = every device command
    uint16_t code = 43;   // target status code (e.g. 43 not seated, 44 time-out, 40 not blank)
    // true: the command's answer carries it (gang: the socket byte; single: the first poll);
    // false: the operation runs and the progress poll reports it halfway through.
    bool inAnswer = false;
};

// A writer status (NAND read errors 34, 35, 255; 15 firmware error; ...) for a command.
struct WriterFault {
    uint8_t command = 0;
    uint8_t code = 35;
    // 0: the first answer; n > 0: the n-th follow-up exchange of the transfer (the n-th pulled
    // item, answered as an error item, or the n-th pushed data frame).
    uint32_t frame = 0;
    int times = -1;  // answers affected; -1 = every one
};

// An answer that is withheld or cut short.
struct AnswerFault {
    uint8_t command = 0;  // request head whose answers are affected
    int times = -1;       // -1 = every one
};

struct Faults {
    std::vector<TargetFault> targets;
    std::vector<WriterFault> writer;
    std::vector<int> faultySockets;  // version byte 0xEE in the start answer
    uint32_t crcErrors = 0;          // the next downloads are answered with 16 (CRC error)
    std::vector<AnswerFault> silent;
    std::vector<AnswerFault> shortened;       // the answer loses its last two bytes
    std::optional<uint32_t> dropAfterFrames;  // the link drops after this many request frames
};

using Clock = std::function<std::chrono::steady_clock::time_point()>;

struct WriterOptions {
    Variant variant = Variant::Gang;
    std::filesystem::path stateDir;  // empty: storage lives in memory only
    std::vector<int> sockets;        // fitted sockets of the gang writer; empty = all eight
    bool noSocketFitted = false;     // a gang writer without socket units (`sockets` unused)
    double speed = 1.0;              // device operations run this many times faster
    std::optional<FirmwareVersion> writerVersion;
    std::map<int, FirmwareVersion> socketVersions;  // by socket number 1..8
    std::optional<uint16_t> buildNumber;
    std::string identity;  // identification text of the start exchange; empty = default
    std::string serial;    // shown in the information block of the start exchange
    Faults faults;
    std::optional<Seed> seed;  // stored into the storage when the writer is built
    Clock clock;               // null: std::chrono::steady_clock::now
};

}  // namespace sim

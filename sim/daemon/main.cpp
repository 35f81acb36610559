// writer-sim: serves a simulated writer as a virtual writer, or seeds a state directory.
//
//   writer-sim [--variant gang|single] [--state DIR] [--name NAME] [fault options ...]
//   writer-sim seed --state DIR [--prm FILE]... [--set SLOT FILE]... [--default SLOT]
//                   [--image SLOT FILE]...
//
// The served writer listens on NAME.sock in the writer directory until SIGINT or SIGTERM,
// then removes its files and exits with 0.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

#include "qel_version.h"
#include "sim/option_text.h"
#include "sim/seed.h"
#include "sim/socket_server.h"
#include "sim/writer.h"

namespace {

// Self-pipe that turns a stop signal into a readable descriptor: OnStopSignal writes to
// stopPipe[1], and Serve watches stopPipe[0]. Both ends stay -1 until InstallStopHandlers creates
// the pipe.
int stopPipe[2] = {-1, -1};

// Only calls write(), which may be used inside a signal handler. One byte is enough to make the
// read end readable, and the result is ignored because a handler has no way to report a failure.
void OnStopSignal(int) {
    char byte = 1;
    [[maybe_unused]] auto n = ::write(stopPipe[1], &byte, 1);
}

bool InstallStopHandlers() {
    // The pipe is created before the handlers are installed, so the handler never writes to -1.
    // O_CLOEXEC keeps both ends out of any program started through exec.
    if (::pipe2(stopPipe, O_CLOEXEC) != 0) return false;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // SIGPIPE is ignored so that writing to a client that has hung up fails with an error instead
    // of killing the process.
    return ::sigaction(SIGINT, &action, nullptr) == 0 &&
           ::sigaction(SIGTERM, &action, nullptr) == 0 && ::signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

// Prints the prefixed message to stderr and returns exit status 1, so callers can write `return
// Fail(...)`.
int Fail(const std::string& text) {
    std::cerr << "writer-sim: " << text << "\n";
    return 1;
}

// Parses every text of `texts` with `parse` into `out`; the first bad text is the error.
template <typename T, typename Parse>
std::optional<sim::Error> ParseAll(const std::vector<std::string>& texts, Parse parse,
                                   std::vector<T>& out) {
    // Stops at the first text that fails to parse, and values parsed before it stay in `out`. With
    // no texts, `out` is left untouched and the result is nullopt.
    for (const auto& text : texts) {
        auto value = parse(text);
        if (!value) return value.error();
        out.push_back(value.value());
    }
    return std::nullopt;
}

// Raw option texts kept as strings until CLI parsing is done, so the sim parsers produce the error
// texts. `variant` starts as "gang", which is the default shown in --help.
struct ServeTexts {
    std::string variant = "gang";
    std::string sockets;
    std::string writerVersion;
    std::vector<std::string> socketVersions;
    std::vector<std::string> faultySockets;
    std::vector<std::string> targetFaults;
    std::vector<std::string> writerFaults;
    std::vector<std::string> silent;
    std::vector<std::string> shortened;
};

std::optional<sim::Error> ApplyServeTexts(const ServeTexts& texts, sim::WriterOptions& options) {
    auto variant = sim::ParseVariant(texts.variant);
    if (!variant) return variant.error();
    options.variant = variant.value();
    // "none" differs from an empty text. An empty text leaves `sockets` empty, which means all
    // eight sockets are fitted, while "none" marks a gang writer without socket units.
    if (texts.sockets == "none") {
        options.noSocketFitted = true;
    } else if (!texts.sockets.empty()) {
        auto sockets = sim::ParseSocketList(texts.sockets);
        if (!sockets) return sockets.error();
        options.sockets = sockets.value();
    }
    if (!texts.writerVersion.empty()) {
        auto version = sim::ParseVersion(texts.writerVersion);
        if (!version) return version.error();
        options.writerVersion = version.value();
    }
    std::vector<std::pair<int, sim::FirmwareVersion>> socketVersions;
    if (auto error = ParseAll(texts.socketVersions, sim::ParseSocketVersion, socketVersions)) {
        return error;
    }
    // A later entry for the same socket overwrites an earlier one: 2:1.4 followed by 2:1.6 leaves
    // socket 2 at 1.6.
    for (const auto& [socket, version] : socketVersions) options.socketVersions[socket] = version;
    // Each --socket-fault text is a socket list, and all lists are appended in order. For example
    // "1,3" and "5-6" give 1,3,5,6, and duplicates are kept.
    std::vector<std::vector<int>> faulty;
    if (auto error = ParseAll(texts.faultySockets, sim::ParseSocketList, faulty)) return error;
    for (const auto& list : faulty) {
        options.faults.faultySockets.insert(options.faults.faultySockets.end(), list.begin(),
                                            list.end());
    }
    if (auto error = ParseAll(texts.targetFaults, sim::ParseTargetFault, options.faults.targets)) {
        return error;
    }
    if (auto error = ParseAll(texts.writerFaults, sim::ParseWriterFault, options.faults.writer)) {
        return error;
    }
    if (auto error = ParseAll(texts.silent, sim::ParseAnswerFault, options.faults.silent)) {
        return error;
    }
    // The last ParseAll result is returned directly: nullopt means every text was applied.
    return ParseAll(texts.shortened, sim::ParseAnswerFault, options.faults.shortened);
}

// `identity` is taken by value, so the per-variant defaults fill a copy of it.
int Serve(const sim::WriterOptions& options, sim::VirtualWriterIdentity identity) {
    bool gang = options.variant == sim::Variant::Gang;
    if (identity.name.empty()) identity.name = gang ? "sim-gang" : "sim-single";
    if (identity.description.empty()) {
        identity.description = gang ? "Application Kestrin-01" : "Application Dovelin-01";
    }
    if (identity.serial.empty()) identity.serial = gang ? "SIMGANG0001" : "SIMSINGLE0001";
    // `options` is const, so a copy is made. When the options carry no serial, the writer reports
    // the same serial as the virtual writer's USB serial.
    sim::WriterOptions withSerial = options;
    if (withSerial.serial.empty()) withSerial.serial = identity.serial;

    // The writer, including its state directory, is built before any signal handler or file in the
    // writer directory exists, so a bad state fails without leaving files behind.
    auto writer = sim::Writer::Create(withSerial);
    if (!writer) return Fail(writer.error().text);
    // The handlers must be installed before Open. Otherwise a SIGINT arriving after the socket
    // exists would end the process by default, and the destructor that removes the files would
    // never run.
    if (!InstallStopHandlers()) return Fail("cannot install the signal handlers");
    auto directory = sim::WriterDirectory();
    auto server = sim::VirtualWriter::Open(directory, identity);
    if (!server) return Fail(server.error().text);
    std::cout << "writer-sim: " << (gang ? "gang" : "single") << " writer '" << identity.name
              << "' listening on " << server.value()->SocketPath().string() << std::endl;
    // Blocks until stopPipe[0] becomes readable or serving fails.
    auto error = server.value()->Serve(*writer.value(), stopPipe[0]);
    // The reset happens before the error is reported, so the files are also removed when Serve
    // failed.
    server.value().reset();  // removes the socket, description and serial files
    if (error) return Fail(error->text);
    return 0;
}

// `settings` and `images` hold SLOT FILE pairs, and `defaultSlot` 0 means --default was not given.
struct SeedTexts {
    std::string state;
    std::vector<std::string> prms;
    std::vector<std::pair<int, std::string>> settings;
    std::vector<std::pair<int, std::string>> images;
    int defaultSlot = 0;
};

// Every file is loaded before SeedState runs, so a bad file fails before the state directory is
// touched. A slot given twice keeps its last file, because the maps are assigned.
int RunSeed(const SeedTexts& texts) {
    sim::Seed seed;
    for (const auto& file : texts.prms) {
        auto prm = sim::LoadParameterFile(file);
        if (!prm) return Fail(prm.error().text);
        seed.parameterFiles.push_back(std::move(prm.value()));
    }
    for (const auto& [slot, file] : texts.settings) {
        auto setting = sim::LoadSettingFile(file);
        if (!setting) return Fail(setting.error().text);
        seed.settings[slot] = std::move(setting.value());
    }
    for (const auto& [slot, file] : texts.images) {
        auto image = sim::LoadImageFile(file);
        if (!image) return Fail(image.error().text);
        seed.images[slot] = std::move(image.value());
    }
    // 0 means not given, so `seed.defaultSlot` stays nullopt and SeedState receives no default
    // slot.
    if (texts.defaultSlot != 0) seed.defaultSlot = texts.defaultSlot;
    if (auto error = sim::SeedState(texts.state, seed)) return Fail(error->text);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"writer-sim: a simulated writer served as a virtual writer"};
    app.set_version_flag("--version", std::string("writer-sim ") + qel::kProgramVersion);
    sim::WriterOptions options;
    sim::VirtualWriterIdentity identity;
    ServeTexts texts;
    // 0 and -1 mark these options as not given, because the fields they feed are optionals.
    uint32_t dropAfter = 0;
    int buildNumber = -1;

    app.add_option("--variant", texts.variant, "gang or single")->capture_default_str();
    app.add_option("--state", options.stateDir, "state directory (stored files survive a restart)");
    app.add_option("--name", identity.name, "virtual-writer name (NAME.sock, NAME.desc, ...)");
    app.add_option("--description", identity.description, "USB description text");
    app.add_option("--serial", identity.serial, "USB serial number (at most 16 characters)");
    app.add_option("--sockets", texts.sockets,
                   "fitted sockets of the gang writer, e.g. 1,3,5-8, or none");
    app.add_option("--speed", options.speed, "device operations run this many times faster")
        ->capture_default_str();
    app.add_option("--identity", options.identity, "identification text of the start exchange");
    app.add_option("--writer-version", texts.writerVersion, "writer firmware MAJOR.MINOR");
    app.add_option("--socket-version", texts.socketVersions, "SOCKET:MAJOR.MINOR (repeatable)");
    app.add_option("--build-number", buildNumber, "firmware build number");
    app.add_option("--socket-fault", texts.faultySockets,
                   "sockets reporting a fault (0xEE version byte) at start");
    app.add_option("--target-fault", texts.targetFaults,
                   "SOCKET:CODE[:COMMAND|any][:answer|poll] target status (repeatable)");
    app.add_option("--writer-error", texts.writerFaults,
                   "COMMAND:CODE[:FRAME[:TIMES]] writer status, e.g. NAND errors 34, 35, 255");
    app.add_option("--crc-errors", options.faults.crcErrors,
                   "the next N downloads are answered with 16 (CRC error)");
    app.add_option("--silent", texts.silent, "COMMAND[:TIMES] answers withheld");
    app.add_option("--short", texts.shortened, "COMMAND[:TIMES] answers cut by two bytes");
    app.add_option("--drop-after", dropAfter, "the link drops after N request frames");

    SeedTexts seedTexts;
    auto* seed = app.add_subcommand("seed", "store files into a state directory and exit");
    seed->add_option("--state", seedTexts.state, "state directory")->required();
    seed->add_option("--prm", seedTexts.prms, "parameter file (repeatable)");
    seed->add_option("--set", seedTexts.settings, "SLOT FILE: setting file for a slot")
        ->expected(1, 8);
    seed->add_option("--default", seedTexts.defaultSlot, "default setting slot 1..8");
    seed->add_option("--image", seedTexts.images,
                     "SLOT FILE: image (Intel HEX by .hex/.ihx/.h86, else binary); the single "
                     "writer's image is slot 1");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end with 0; a mistake ends with 1, like every other refusal here.
        return app.exit(e) == 0 ? 0 : 1;
    }
    // In seed mode the serve options are never applied: RunSeed stores the files and its result is
    // the exit status.
    if (seed->parsed()) return RunSeed(seedTexts);

    if (auto error = ApplyServeTexts(texts, options)) return Fail(error->text);
    // --drop-after 0 is the same as leaving the option out, so `dropAfterFrames` stays unset.
    if (dropAfter != 0) options.faults.dropAfterFrames = dropAfter;
    if (buildNumber >= 0) {
        // The option is read as an int so that out-of-range values are caught here instead of
        // wrapping in the uint16_t conversion: 70000 is refused, and 65535 is kept.
        if (buildNumber > 0xFFFF) return Fail("a build number is 0..65535");
        options.buildNumber = uint16_t(buildNumber);
    }
    return Serve(options, identity);
}

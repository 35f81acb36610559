/*
 * Gives each end-to-end test its own temporary directory, starts simulated writers there as
 * daemons and runs the command-line programs against them. The programs run with JSON output, and
 * each line of that output is parsed into events that tests query through CliOutput. SetUp must
 * run before anything that calls Path, because Path builds on root_, and TearDown stops the
 * daemons before deleting that directory. Helpers outside the class build Intel HEX images and
 * read back binary and S-record files, so tests can compare target contents byte for byte.
 */
#include "cli_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

namespace e2e {
namespace {

namespace fs = std::filesystem;

// A variable that is set but empty counts as unset, so the fallback is used.
std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

}  // namespace

// Returns pointers into events, which stay valid only while events is not changed; an event whose
// "event" field is missing or not a string never matches.
std::vector<const nlohmann::json*> CliOutput::Events(const std::string& kind) const {
    std::vector<const nlohmann::json*> found;
    for (const auto& event : events) {
        const auto name = event.find("event");
        if (name != event.end() && name->is_string() && *name == kind) found.push_back(&event);
    }
    return found;
}

const nlohmann::json& CliOutput::Result() const {
    // With no events, the function returns a null JSON value; find on it yields end(), so
    // ResultText then gives "" and ResultNumber gives -1.
    static const nlohmann::json kNone;
    if (events.empty()) return kNone;
    return events.back();
}

std::string CliOutput::ResultText(const std::string& key) const {
    const auto value = Result().find(key);
    return value != Result().end() && value->is_string() ? value->get<std::string>() : "";
}

int64_t CliOutput::ResultNumber(const std::string& key) const {
    const auto value = Result().find(key);
    // -1 also stands for a value that is present but not an integer.
    return value != Result().end() && value->is_number_integer() ? value->get<int64_t>() : -1;
}

std::map<int64_t, const nlohmann::json*> CliOutput::Sockets() const {
    std::map<int64_t, const nlohmann::json*> sockets;
    // at() throws if a socket event has no "socket" field; if two events share a socket number,
    // the later one wins.
    for (const auto* event : Events("socket")) sockets[event->at("socket").get<int64_t>()] = event;
    return sockets;
}

void CliTest::SetUp() {
    // mkdtemp replaces the XXXXXX in the buffer with a unique suffix and creates the directory, so
    // tests that run at the same time never share a root.
    char pattern[] = "/tmp/qel-cli-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    writers_ = root_ + "/writers";
    fs::create_directory(writers_);
}

void CliTest::TearDown() {
    // The daemons are cleared before the tree is removed; the error code is ignored so that a
    // failed removal does not throw in teardown.
    daemons_.clear();  // stops every daemon before its files go
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string CliTest::Sample(const std::string& name) {
    return EnvOr("QEL_SAMPLES_DIR", "samples") + "/" + name;
}

std::string CliTest::Program(const std::string& name) {
    return EnvOr("QEL_BIN_DIR", "build/bin") + "/" + name;
}

void CliTest::StartWriter(const WriterSpec& recipe) {
    // For example, the default spec (variant "gang", no name) runs as "sim-gang" and listens on
    // writers_/sim-gang.sock.
    const std::string name = recipe.name.empty() ? "sim-" + recipe.variant : recipe.name;
    std::vector<std::string> argv = {
        Program("writer-sim"), "--variant", recipe.variant, "--name", name, "--state",
        Path(recipe.state),    "--speed",   recipe.speed};
    if (!recipe.serial.empty()) argv.insert(argv.end(), {"--serial", recipe.serial});
    argv.insert(argv.end(), recipe.extra.begin(), recipe.extra.end());
    auto daemon = std::make_unique<Daemon>();
    ASSERT_TRUE(
        daemon->Start(argv, Environment({{"QEL_WRITER_DIR", writers_}}), Path(name + ".log")));
    daemons_.push_back(std::move(daemon));
    // Readiness, not timing: the socket appears once the daemon listens.
    const fs::path socket = fs::path(writers_) / (name + ".sock");
    // Polls every 10 ms, up to 1000 times, so the wait is about ten seconds at most before the
    // assertion below fails.
    for (int i = 0; i < 1000 && !fs::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(socket)) << "writer-sim did not start; see " << Path(name + ".log");
}

void CliTest::Seed(const std::vector<std::string>& args, const std::string& state) {
    std::vector<std::string> argv = {Program("writer-sim"), "seed", "--state", Path(state)};
    argv.insert(argv.end(), args.begin(), args.end());
    // Runs with the test root as working directory and no environment changes.
    const ProcessResult result = RunProcess(argv, Environment({}), root_);
    ASSERT_EQ(result.exitCode, 0) << result.err;
}

void CliTest::SeedDemoWriter(const std::string& state) {
    // 0x4000 bytes come to 512 full 32-byte data records; the bytes stay in image_ so tests can
    // compare read-backs against them.
    const std::string image = WriteImage("seed.hex", 0x4000);
    Seed({"--prm", Sample("family1.prs"), "--set", "1", Sample("family1.set"), "--default", "1",
          "--image", "1", image},
         state);
}

namespace {

CliOutput ParseOutput(const ProcessResult& result) {
    CliOutput output;
    output.exit = result.exitCode;
    output.out = result.out;
    output.err = result.err;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        // Parsing without exceptions turns a malformed line into a non-object value, which the
        // expectation reports and the loop then skips.
        auto parsed = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
        EXPECT_TRUE(parsed.is_object()) << "not a JSON object: " << line;
        if (parsed.is_object()) output.events.push_back(std::move(parsed));
    }
    // Every run ends with exactly one result event that repeats the exit code.
    EXPECT_EQ(output.Events("result").size(), 1u) << result.out << result.err;
    EXPECT_EQ(output.ResultText("event"), "result") << result.out;
    EXPECT_EQ(output.ResultNumber("exit"), output.exit) << result.out;
    return output;
}

}  // namespace

std::vector<std::string> CliTest::CliArgv(const std::string& program,
                                          const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {Program(program)};
    // A test that gives its own time limit replaces the default one.
    if (std::find(args.begin(), args.end(), "--timeout") == args.end())
        argv.insert(argv.end(), {"--timeout", "20"});
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> CliTest::CliEnvironment(
    const std::map<std::string, std::string>& env) const {
    // Locale settings are reset so the programs produce their plain C-locale messages; the
    // caller's entries are applied afterwards and override these.
    std::map<std::string, std::string> changes = {
        {"QEL_WRITER_DIR", writers_}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "C"}};
    for (const auto& [name, value] : env) changes[name] = value;
    return Environment(changes);
}

ProcessResult CliTest::CliWith(const std::string& program, std::vector<std::string> args,
                               const StandardFiles& files,
                               const std::map<std::string, std::string>& env) {
    return RunProcess(CliArgv(program, args), CliEnvironment(env), root_, files);
}

CliOutput CliTest::Cli(const std::string& program, std::vector<std::string> args,
                       const std::map<std::string, std::string>& env) {
    // Given ahead of the caller's arguments, so the final order is program, --timeout 20 (unless
    // overridden), --json, and then args.
    args.insert(args.begin(), "--json");
    return ParseOutput(CliWith(program, std::move(args), {}, env));
}

CliOutput CliTest::CliSignalled(const std::string& program, std::vector<std::string> args,
                                int signal, const std::string& marker) {
    args.insert(args.begin(), "--json");
    return ParseOutput(
        RunAndSignal(CliArgv(program, args), CliEnvironment({}), root_, signal, marker));
}

std::string IntelHex(const std::vector<uint8_t>& bytes, uint32_t address) {
    std::string text;
    char line[128];
    // No 16-bit upper address fits this value, so the first chunk always emits an extended linear
    // address record (type 04).
    uint32_t segment = 0xFFFFFFFF;
    for (size_t offset = 0; offset < bytes.size(); offset += 32) {
        const uint32_t at = address + uint32_t(offset);
        if (at >> 16 != segment) {
            segment = at >> 16;
            const uint8_t rec[] = {2, 0, 0, 4, uint8_t(segment >> 8), uint8_t(segment)};
            unsigned sum = 0;
            text += ":";
            for (uint8_t b : rec) {
                std::snprintf(line, sizeof line, "%02X", b);
                text += line;
                sum += b;
            }
            // The checksum is the two's complement of the byte sum; for the record 02 00 00 04 00
            // 00 the sum is 6, giving FA.
            std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
            text += line;
        }
        // Each data record holds up to 32 bytes; the last chunk takes whatever remains, and an
        // empty input yields only the end-of-file record.
        const size_t count = std::min<size_t>(32, bytes.size() - offset);
        std::vector<uint8_t> rec = {uint8_t(count), uint8_t(at >> 8), uint8_t(at), 0};
        rec.insert(rec.end(), bytes.begin() + long(offset), bytes.begin() + long(offset + count));
        unsigned sum = 0;
        text += ":";
        for (uint8_t b : rec) {
            std::snprintf(line, sizeof line, "%02X", b);
            text += line;
            sum += b;
        }
        std::snprintf(line, sizeof line, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
        text += line;
    }
    return text + ":00000001FF\n";
}

std::string CliTest::WriteImage(const std::string& name, size_t size, uint8_t seed) {
    image_.resize(size);
    uint32_t state = seed;
    for (uint8_t& byte : image_) {
        // Each byte is bits 16–23 of a linear congruential step, so the same seed always gives the
        // same image; seed 1 gives state 1103527590 and a first byte of 0xC6.
        state = state * 1103515245u + 12345u;
        byte = uint8_t(state >> 16);
    }
    std::ofstream(Path(name)) << IntelHex(image_);
    return Path(name);
}

std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // If the file cannot be opened, the result is an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> ReadSRecordFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // A trailing carriage return is dropped so that files with CRLF line endings parse the
        // same way.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only S3 records, which carry 32-bit addresses, contribute bytes; header, count and end
        // records are skipped.
        if (!line.starts_with("S3")) continue;
        const unsigned count = std::stoul(line.substr(2, 2), nullptr, 16);
        const uint32_t address = std::stoul(line.substr(4, 8), nullptr, 16);
        // The count covers 4 address bytes and 1 checksum byte, so a count of 0x25 leaves 32 data
        // bytes, which start at character 12.
        const unsigned data = count - 5;
        // Gaps below the highest address written are filled with 0xFF.
        if (bytes.size() < address + data) bytes.resize(address + data, 0xFF);
        for (unsigned i = 0; i < data; ++i)
            bytes[address + i] = uint8_t(std::stoul(line.substr(12 + 2 * i, 2), nullptr, 16));
    }
    return bytes;
}

}  // namespace e2e

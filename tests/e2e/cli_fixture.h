// A temporary world for one test: a writer directory, state directories, simulated writers
// started as daemons, and the command-line programs run with --json so that every event can be
// read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "process.h"

namespace e2e {

struct WriterSpec {
    std::string variant = "gang";
    std::string name;    // default: sim-gang / sim-single
    std::string serial;  // default: the simulator's
    std::string state = "state";
    std::string speed = "50";
    std::vector<std::string> extra;  // fault options and the like

    WriterSpec& Variant(std::string v) { return Set(variant, std::move(v)); }
    WriterSpec& Name(std::string v) { return Set(name, std::move(v)); }
    WriterSpec& Serial(std::string v) { return Set(serial, std::move(v)); }
    WriterSpec& State(std::string v) { return Set(state, std::move(v)); }
    WriterSpec& Speed(std::string v) { return Set(speed, std::move(v)); }
    WriterSpec& Extra(std::vector<std::string> v) {
        extra = std::move(v);
        return *this;
    }

  private:
    WriterSpec& Set(std::string& field, std::string value) {
        field = std::move(value);
        return *this;
    }
};

struct CliOutput {
    int exit = -1;
    std::vector<nlohmann::json> events;  // each line of standard output, read by nlohmann-json
    std::string out;
    std::string err;

    std::vector<const nlohmann::json*> Events(const std::string& kind) const;
    // The last event, which must be the result.
    const nlohmann::json& Result() const;
    // The value of `key` in the result as text ("" when absent).
    std::string ResultText(const std::string& key) const;
    int64_t ResultNumber(const std::string& key) const;
    // The socket events as socket number -> event.
    std::map<int64_t, const nlohmann::json*> Sockets() const;
};

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    static std::string Sample(const std::string& name);
    static std::string Program(const std::string& name);

    // Starts a simulated writer in this test's writer directory and waits for its socket.
    void StartWriter(const WriterSpec& recipe = {});
    // writer-sim seed --state PATH(state) ARGS...
    void Seed(const std::vector<std::string>& args, const std::string& state = "state");
    // A writer that holds the sample parameter file, family1.set as the default of slot 1 and
    // the test image in it.
    void SeedDemoWriter(const std::string& state = "state");

    // Runs the program with --json; `env` changes the environment further.
    CliOutput Cli(const std::string& program, std::vector<std::string> args,
                  const std::map<std::string, std::string>& env = {});
    // Runs the program (without --json unless `args` has it) with its standard descriptors as
    // `files` say; the output is not parsed.
    ProcessResult CliWith(const std::string& program, std::vector<std::string> args,
                          const StandardFiles& files,
                          const std::map<std::string, std::string>& env = {});
    // Runs the program with --json and sends it `signal` once its output holds `marker`.
    CliOutput CliSignalled(const std::string& program, std::vector<std::string> args, int signal,
                           const std::string& marker);
    CliOutput Kestrin(std::vector<std::string> args) { return Cli("kestrin-cli", std::move(args)); }
    CliOutput Dovelin(std::vector<std::string> args) { return Cli("dovelin-cli", std::move(args)); }

    // Writes an Intel HEX file of `size` bytes of a fixed pattern from address 0 and returns
    // its path; the bytes are kept in image_.
    std::string WriteImage(const std::string& name, size_t size, uint8_t seed = 1);

    std::vector<std::string> CliArgv(const std::string& program,
                                     const std::vector<std::string>& args) const;
    std::vector<std::string> CliEnvironment(const std::map<std::string, std::string>& env) const;

    std::string root_;
    std::string writers_;
    std::vector<uint8_t> image_;
    std::vector<std::unique_ptr<Daemon>> daemons_;
};

// The bytes of an S-record file from address 0, 0xFF where no record says otherwise.
std::vector<uint8_t> ReadSRecordFile(const std::string& path);
std::vector<uint8_t> ReadBinaryFile(const std::string& path);

// Intel HEX text of `bytes` from `address`.
std::string IntelHex(const std::vector<uint8_t>& bytes, uint32_t address = 0);

}  // namespace e2e

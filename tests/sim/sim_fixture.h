// Small helpers of the simulator tests: request frames, a host that reads answers the way the
// library does, setting and parameter images, and a clock the test moves by hand.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "devctl/qel.h"
#include "sim/bytes.h"
#include "sim/frame.h"
#include "sim/writer.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

inline Bytes Req(uint8_t head, Bytes payload = {}) {
    return sim::EncodeFrame(head, payload);
}

// A clock that stands still until the test moves it.
class ManualClock {
  public:
    sim::Clock Function() {
        return [now = now_] { return *now; };
    }
    void Advance(std::chrono::milliseconds step) { *now_ += step; }

  private:
    std::shared_ptr<std::chrono::steady_clock::time_point> now_ =
        std::make_shared<std::chrono::steady_clock::time_point>();
};

// A parameter file: its number at bytes 6..9 and its name at 16.
inline Bytes MakePrm(std::array<uint8_t, 4> number, const std::string& name) {
    Bytes prm(16384, 0);
    prm[0] = 6;
    std::copy(number.begin(), number.end(), prm.begin() + 6);
    std::copy(name.begin(), name.end(), prm.begin() + 16);
    return prm;
}

struct SettingSpec {
    uint32_t start = 0;
    uint32_t end = 0x0FFF;
    std::array<uint8_t, 4> prm{0x11, 0x22, 0x33, 0x44};
    std::string name = "SET-A";
    std::string prmName = "PRM-A";
    uint8_t family = 1;
    uint8_t signatureCode = 0;  // byte 82: 3 selects the 27-byte signature
    uint8_t commandOptions = 0;
    uint8_t securityByte = 0xFF;
};

inline Bytes MakeSetting(const SettingSpec& spec) {
    Bytes set(16384, 0);
    set[0] = 2;
    std::copy(spec.prm.begin(), spec.prm.end(), set.begin() + 6);
    std::copy(spec.prmName.begin(), spec.prmName.end(), set.begin() + 16);
    std::copy(spec.name.begin(), spec.name.end(), set.begin() + 48);
    set[80] = spec.family;
    set[82] = spec.signatureCode;
    set[99] = spec.commandOptions;
    set[100] = spec.securityByte;
    for (int i = 0; i < 32; ++i) set[160 + i] = uint8_t(0xA0 + i);  // device identification
    for (int i = 0; i < 4; ++i) {
        set[208 + i] = uint8_t(spec.start >> (8 * i));
        set[212 + i] = uint8_t(spec.end >> (8 * i));
    }
    return set;
}

// An image whose byte at address a is (a * 7 + 3) & 0xFF, `size` bytes long.
inline Bytes PatternImage(size_t size) {
    Bytes image(size);
    for (size_t a = 0; a < size; ++a) image[a] = uint8_t(a * 7 + 3);
    return image;
}

// A writer with one setting in slot 1 (the default), its parameter file and a pattern image.
inline sim::Seed ReadyWriterSeed(const SettingSpec& spec = {}) {
    sim::Seed seed;
    seed.parameterFiles.push_back(MakePrm(spec.prm, spec.prmName));
    seed.settings[1] = MakeSetting(spec);
    seed.defaultSlot = 1;
    seed.images[1] =
        sim::MakeStoredImage("app.hex", PatternImage(spec.end + 1), spec.end, "20240102030405");
    return seed;
}

// The host side of a link to an in-process writer.
class Host {
  public:
    explicit Host(sim::Writer& writer) : writer_(writer) {}

    void Send(const Bytes& bytes) { writer_.FromHost(bytes); }
    // Reads exactly n bytes (fewer when the writer has no more).
    Bytes Read(size_t n) {
        Bytes out(n);
        out.resize(writer_.ToHost(out, std::chrono::milliseconds(200)));
        return out;
    }
    // Reads one frame: three header bytes, then length + 2.
    sim::Frame ReadFrame() {
        Bytes bytes = Read(3);
        if (bytes.size() < 3) return sim::Frame{};
        size_t length = size_t(bytes[1]) << 8 | bytes[2];
        Bytes rest = Read(length + 2);
        bytes.insert(bytes.end(), rest.begin(), rest.end());
        auto frame = sim::DecodeFrame(bytes);
        EXPECT_TRUE(frame.has_value()) << "answer is not one frame";
        EXPECT_TRUE(frame && frame->crcOk) << "answer CRC";
        return frame.value_or(sim::Frame{});
    }
    sim::Frame Exchange(uint8_t head, Bytes payload = {}) {
        Send(Req(head, std::move(payload)));
        return ReadFrame();
    }
    bool Idle() const { return writer_.PendingToHost() == 0; }

  private:
    sim::Writer& writer_;
};

inline std::unique_ptr<sim::Writer> MakeWriter(const sim::WriterOptions& options) {
    auto writer = sim::Writer::Create(options);
    EXPECT_TRUE(writer.ok()) << (writer.ok() ? "" : writer.error().text);
    return writer.ok() ? std::move(writer.value()) : nullptr;
}

// A fresh directory under the test temp dir, removed at the end of the test.
class TempDir {
  public:
    TempDir() {
        auto base = std::filesystem::temp_directory_path();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        path_ = base / ("qel-sim-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempDir() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace simtest

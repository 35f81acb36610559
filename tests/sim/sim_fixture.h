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
#include "support/sim_seed.h"

namespace simtest {

using namespace qeltest::simseed;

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

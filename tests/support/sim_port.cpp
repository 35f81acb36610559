/*
 * Connects the library's port interface to in-process simulated writers. SimPort passes written
 * bytes into a sim::Writer and reads answers back with a time-out, and it turns a dropped link
 * into failed calls. SimWriters owns an InProcessDriver that stays active for the object's
 * lifetime. It registers each writer as a device whose open function reconnects the writer and
 * builds a new SimPort.
 */
#include "support/sim_port.h"

#include <gtest/gtest.h>

#include "support/sim_seed.h"

namespace qeltest {

SimPort::SimPort(std::shared_ptr<sim::Writer> writer, std::string serial,
                 std::chrono::milliseconds readTimeout)
    : writer_(std::move(writer)), serial_(std::move(serial)), readTimeout_(readTimeout) {}

bool SimPort::Write(std::span<const uint8_t> bytes, size_t& written) {
    written = 0;
    // After a drop the writer never sees the bytes, and written stays 0.
    if (writer_->Dropped()) return false;
    writer_->FromHost(bytes);
    written = bytes.size();
    return true;
}

bool SimPort::Read(std::span<uint8_t> buffer, size_t& got) {
    got = writer_->ToHost(buffer, readTimeout_);
    // A full read succeeds even after a drop. A short read fails only when the link dropped, so a
    // plain time-out still returns true with a short count.
    return got == buffer.size() || !writer_->Dropped();
}

bool SimPort::SerialNumber(std::string& serial) {
    serial = serial_;
    return true;
}

std::string SimDescription(sim::Variant variant) {
    return variant == sim::Variant::Gang ? "Application Kestrin-01" : "Application Dovelin-01";
}

sim::WriterOptions ReadySimOptions(sim::Variant variant) {
    sim::WriterOptions options;
    options.variant = variant;
    options.speed = 1000.0;
    options.seed = simseed::ReadyWriterSeed();
    return options;
}

SimWriters::SimWriters() : driver_(std::make_shared<qel::usb::InProcessDriver>()) {
    qel::usb::SetActiveDriver(driver_);
}

SimWriters::~SimWriters() {
    qel::usb::SetActiveDriver(nullptr);
}

sim::Writer& SimWriters::Add(const sim::WriterOptions& options, std::string description,
                             std::string serial) {
    auto created = sim::Writer::Create(options);
    if (!created.ok()) {
        ADD_FAILURE() << "simulated writer: " << created.error().text;
        // The test is marked failed but goes on with a default writer, so a reference can still be
        // returned.
        created = sim::Writer::Create(sim::WriterOptions{});
    }
    std::shared_ptr<sim::Writer> writer = std::move(created.value());
    writers_.push_back(writer);
    if (description.empty()) description = SimDescription(options.variant);
    // The writer and serial are captured by value, so the device outlives this call. The read
    // time-out is taken at each open, not once at Add.
    driver_->AddDevice(std::move(description), serial, [writer, serial] {
        writer->Reconnect();
        return std::make_unique<SimPort>(writer, serial,
                                         std::chrono::milliseconds(qel::usb::ReadTimeoutMs()));
    });
    return *writer;
}

}  // namespace qeltest

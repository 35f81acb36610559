// Simulated writers for the library's tests: a UsbPort over an in-process sim::Writer, and a
// helper that installs an in-process driver exposing one or more of them as the active driver.
//
//   qeltest::SimWriters writers;                          // installs the driver
//   auto& writer = writers.Add(qeltest::ReadySimOptions(sim::Variant::Gang));
//   ... QelFlshOpen / QelFlshReset find "Application Kestrin-01" ...
//   writer.SetFaults(...);                                // change faults between commands
//   // leaving the scope restores the default driver
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "sim/writer.h"
#include "usb/inproc_driver.h"
#include "usb/usb_driver.h"

namespace qeltest {

class SimPort : public qel::usb::UsbPort {
  public:
    SimPort(std::shared_ptr<sim::Writer> writer, std::string serial,
            std::chrono::milliseconds readTimeout);
    // Fails (nothing written) once the writer's link dropped.
    bool Write(std::span<const uint8_t> bytes, size_t& written) override;
    // Waits up to the read time-out for buffer.size() bytes; after a drop it returns what was
    // still queued and reports a failed call.
    bool Read(std::span<uint8_t> buffer, size_t& got) override;
    bool SerialNumber(std::string& serial) override;

  private:
    std::shared_ptr<sim::Writer> writer_;
    std::string serial_;
    std::chrono::milliseconds readTimeout_;
};

// The USB description a writer of `variant` answers with.
std::string SimDescription(sim::Variant variant);

// Options of a writer ready for device commands: default setting in slot 1 with its parameter
// file and an image (simseed::ReadyWriterSeed), running 1000 times faster than the real timing.
sim::WriterOptions ReadySimOptions(sim::Variant variant);

class SimWriters {
  public:
    SimWriters();   // installs an empty in-process driver as the active driver
    ~SimWriters();  // restores the default driver
    SimWriters(const SimWriters&) = delete;
    SimWriters& operator=(const SimWriters&) = delete;

    // Builds a writer and adds it as the next device. An empty description is the variant's
    // own ("Application Kestrin-01" / "Application Dovelin-01"). Every open of the device is a
    // new host connection to the same writer (sim::Writer::Reconnect). Fails the test on bad
    // options.
    sim::Writer& Add(const sim::WriterOptions& options, std::string description = {},
                     std::string serial = "SIM00000001");
    sim::Writer& At(size_t index) { return *writers_.at(index); }
    qel::usb::InProcessDriver& Driver() { return *driver_; }

  private:
    std::shared_ptr<qel::usb::InProcessDriver> driver_;
    std::vector<std::shared_ptr<sim::Writer>> writers_;
};

}  // namespace qeltest

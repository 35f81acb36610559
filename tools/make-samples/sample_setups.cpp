// The set-ups of the committed setting files. make-samples builds samples/*.set from them and
// the set-up tests build from them too, so the shipped samples and the tests cannot drift apart.
#include "make-samples/sample_setups.h"

namespace samples {

using qel::setup::ButtonOperation;
using qel::setup::ClockSource;
using qel::setup::OperationMode;
using qel::setup::SetupRecord;
using qel::setup::SupplyVoltage;

// Family 1: UART on interface record 0, multiplier 2.0, boot block cluster (sub-kind 4).
SetupRecord Family1Setup() {
    SetupRecord r;
    r.settingFileName = "family1-demo";
    r.deviceIndex = 0;
    r.oscillatorHz = 5000000;
    r.clockSource = ClockSource::kFromList;
    r.multiplierCode = 0x20;
    r.multiplier = 2.0f;
    r.serialClockHz = 1000000;
    r.baudRate = 153600;
    r.operationMode = OperationMode::kChip;
    r.startBlock = 0;
    r.endBlock = 15;
    r.commandOptions = {true, true, false, false};
    r.bootBlockEnd = 3;
    r.fsBlockStart = 0;
    r.fsBlockEnd = 15;
    return r;
}

SetupRecord Family1SingleSetup() {
    SetupRecord r = Family1Setup();
    r.settingFileName = "family1-single";
    r.deviceIndex = 3;
    r.baudRate = 115200;
    r.operationMode = OperationMode::kBlock;
    r.startBlock = 4;
    r.endBlock = 59;
    r.fsBlockEnd = 59;
    r.supplyVoltage = SupplyVoltage::k5V;
    r.logRecording = true;
    r.buttonOperation = ButtonOperation::kEpv;
    r.extensionTimeUs = 1000;
    r.extensionWaitTimeUs = 10;
    return r;
}

// Family 2: times in microseconds, 6 MHz with 86400 Bd.
SetupRecord Family2Setup() {
    SetupRecord r;
    r.settingFileName = "family2-demo";
    r.deviceIndex = 0;
    r.oscillatorHz = 6000000;
    r.clockSource = ClockSource::kFromList;
    r.multiplierCode = 0x10;
    r.multiplier = 1.0f;
    r.serialClockHz = 6000000;
    r.baudRate = 86400;
    r.operationMode = OperationMode::kBlock;
    r.startBlock = 0;
    r.endBlock = 7;
    r.commandOptions = {true, false, false, false};
    r.fsBlockStart = 0;
    r.fsBlockEnd = 15;
    return r;
}

// Family 3: fixed, locked 8 MHz oscillator with multiplier 2.5 and the base-clock twin flag.
SetupRecord Family3Setup() {
    SetupRecord r;
    r.settingFileName = "family3-demo";
    r.deviceIndex = 0;
    r.oscillatorHz = 8000000;
    r.clockSource = ClockSource::kFromList;
    r.multiplierCode = 0x25;
    r.multiplier = 2.5f;
    r.serialClockHz = 0;
    r.baudRate = 300000;
    r.operationMode = OperationMode::kChip;
    r.startBlock = 0;
    r.endBlock = 63;
    r.commandOptions = {true, true, false, true};
    r.bootBlockEnd = 1;
    r.fsBlockStart = 0;
    r.fsBlockEnd = 63;
    return r;
}

}  // namespace samples

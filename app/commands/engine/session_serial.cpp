// The gang writer's serial-number EPV as the session runs it: armed, laid out before it is
// sent (the operator confirms numbers that wrap), and its results shown.
#include <commands/serial_numbers.h>

#include "session_engine.h"

namespace qelshell {

void SessionEngine::ArmSerial(const std::optional<SerialSettings>& settings) {
    if (settings) {
        serial_.Arm(*settings);
    } else {
        serial_.Disarm();
    }
    view_.ShowSerialGroup(serial_.GroupTexts());
}

bool SessionEngine::PrepareSerialEpv() {
    // The writer takes wrapped values as they are; the operator decides whether targets may
    // repeat numbers earlier ones carry.
    if (const auto socket = serial_.FirstWrappingSocket(*session_)) {
        const std::string value =
            qel::commands::SerialText(serial_.SocketValue(*socket), serial_.Settings().size);
        if (!boxes_.Confirm(BoxIcon::Warning, variant_.product,
                            SerialWrapQuestion(*socket + 1, value, language_))) {
            Trace(kSerialWrapDeclinedLine);
            Publish();
            return false;
        }
    }
    serial_.LayOut(*session_);
    return true;
}

void SessionEngine::ShowSerialResults() {
    const SerialRunResults results = serial_.TakeResults(*session_);
    for (uint32_t i = 0; i < variant_.sockets && i < results.cells.size(); ++i) {
        if (!results.cells[i]) continue;
        view_.ShowSocketCell(int(i), 0, results.cells[i]->upper);
        view_.ShowSocketCell(int(i), 1, results.cells[i]->lower);
    }
    if (results.missing.size() > 1) view_.AppendMissingNumbers(results.missing);
    view_.ShowSerialGroup(serial_.GroupTexts());
}
}  // namespace qelshell

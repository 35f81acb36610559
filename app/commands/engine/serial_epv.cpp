/*
 * Keeps the serial-number settings between runs and turns them into the plan the front-end layer
 * works from. Plan feeds the wrap check and the per-socket values, LayOut writes them into the
 * session before a run, and TakeResults reads each active socket's value back afterwards and moves
 * the start value on. All of them read the same settings_, so the next LayOut starts from whatever
 * TakeResults left there.
 */
#include "serial_epv.h"

#include <commands/request_inputs.h>

#include <cstdio>

namespace qelshell {
namespace {

using qel::commands::SerialCellsOf;
using qel::commands::SerialText;

constexpr Bilingual kWrapQuestion{
    "Socket %u would write %s: the serial numbers would run past the end of their size and "
    "repeat numbers that earlier targets carry.\nRun the serial-number EPV anyway?",
    "ソケット %u に %s が書き込まれます。シリアル番号がサイズの終わりを越えて一巡し、"
    "前のターゲットと同じ番号になります。\nこのままシリアルNo.付EPVを実行しますか？"};

// A socket's value is kept as two 32-bit halves, upper first; they are joined and passed through
// WrapToSize for the run's size.
uint64_t SessionValue(const SessionBlock& session, unsigned index, uint8_t size) {
    const uint64_t value =
        (uint64_t(session.SocketSerials[index][0]) << 32) | session.SocketSerials[index][1];
    return qel::commands::WrapToSize(value, size);
}

}  // namespace

void SerialEpvArming::Arm(const SerialSettings& settings) {
    settings_ = settings;
    on_ = true;
}

SerialGroupTexts SerialEpvArming::GroupTexts() const {
    if (!on_) return {};
    char address[16];
    // The address is lower-case hexadecimal without leading zeros: 0x1F00 gives "1f00".
    std::snprintf(address, sizeof address, "%x", unsigned(settings_.address));
    return {true, address, std::to_string(settings_.size),
            SerialText(settings_.Value(), settings_.size), settings_.down ? "-1" : "+1"};
}

qel::commands::SerialPlan SerialEpvArming::Plan() const {
    return {settings_.address, settings_.size, settings_.Value(), settings_.down};
}

std::optional<unsigned> SerialEpvArming::FirstWrappingSocket(const SessionBlock& session) const {
    qel::commands::SocketSet fitted;
    // Only sockets marked in SocketEnabled count in the wrap check, one bit per socket index.
    for (unsigned i = 0; i < QelSOCKETS; ++i) fitted.set(i, session.SocketEnabled[i] != 0);
    return qel::commands::FirstWrappingSocket(Plan(), fitted);
}

uint64_t SerialEpvArming::SocketValue(unsigned index) const {
    return qel::commands::SocketSerial(Plan(), index);
}

void SerialEpvArming::LayOut(SessionBlock& session) const {
    qel::commands::ArmSerialNumbers(session, Plan(), true);
}

SerialRunResults SerialEpvArming::TakeResults(const SessionBlock& session) {
    SerialRunResults results;
    const uint8_t size = settings_.size;
    std::optional<unsigned> last;
    for (unsigned i = 0; i < QelSOCKETS; ++i) {
        const SocketState& socket = session.Sockets[i];
        // Only sockets whose Active is exactly 1 are reported; the others stay nullopt in cells.
        if (socket.Active != 1) continue;
        last = i;
        const uint64_t value = SessionValue(session, i, size);
        // A failed socket's value joins the missing line followed by a space, and its cells are
        // set to empty cells rather than left nullopt.
        if (socket.SocketError != 0) {
            results.missing += SerialText(value, size) + " ";
            results.cells[i] = qel::commands::SerialCells{};
        } else {
            results.cells[i] = SerialCellsOf(value, size);
        }
    }
    // No socket took part (the writer refused the run): the start value stays.
    if (last)
        settings_.SetValue(qel::commands::NextSerial(Plan(), SessionValue(session, *last, size)));
    return results;
}

std::string SerialWrapQuestion(unsigned socket, const std::string& value, Language language) {
    char text[512];
    // The socket number and the value fill the %u and %s of the chosen language's text.
    std::snprintf(text, sizeof text, kWrapQuestion.In(language), socket, value.c_str());
    return text;
}

}  // namespace qelshell

/*
 * Implements the session's request and answer patterns on the worker-owned link. Each pattern
 * builds a frame, sends it through Port, and then reads an answer of fixed length or of the length
 * its header gives. PullFixedOrError reads the header on its own first, so an error item is
 * recognised before waiting for a full item.
 */
#include "session/exchange.h"

#include "session/session_internals.h"

namespace qel::frame {

usb::UsbPort* Port(SessionBlock& session) {
    return Internals(session).link.get();
}

uint32_t SendRequest(SessionBlock& session, uint8_t code, std::span<const uint8_t> payload) {
    return Send(Port(session), Build(code, payload));
}

uint32_t RequestFixed(SessionBlock& session, uint8_t code, std::span<const uint8_t> payload,
                      std::span<uint8_t> answer) {
    SendRequest(session, code, payload);
    if (uint32_t r = Read(Port(session), answer)) return r;
    // WriterResult is stored only when the answer has a byte after the header; a header-only
    // answer leaves it unchanged.
    if (answer.size() > kHeaderSize) session.WriterResult = answer[kHeaderSize];
    return QelOK;
}

uint32_t PullFixed(SessionBlock& session, std::span<uint8_t> item) {
    SendRequest(session, CMD_NEXT);
    return Read(Port(session), item);
}

uint32_t PullVariable(SessionBlock& session, std::span<uint8_t> buffer, size_t& frameSize) {
    SendRequest(session, CMD_NEXT);
    return ReadVariable(Port(session), buffer, frameSize);
}

uint32_t PullFixedOrError(SessionBlock& session, std::span<uint8_t> item, uint8_t& writerError) {
    writerError = 0;
    SendRequest(session, CMD_NEXT);
    if (item.size() <= kHeaderSize) return Read(Port(session), item);
    if (uint32_t r = Read(Port(session), item.first(kHeaderSize))) return r;
    const size_t errorItemSize = kFrameOverhead + 1;
    // When the expected item has the same size as an error item, the rest is read into the item
    // itself, and the caller finds the error code there.
    if (IsErrorItem(item) && item.size() != errorItemSize) {
        uint8_t rest[errorItemSize - kHeaderSize];
        if (uint32_t r = Read(Port(session), rest)) return r;
        writerError = rest[0];
        // A code of 0 or 1 would read as no error at all: it is an answer of unexpected content.
        if (writerError <= 1) writerError = QelERR_UNEXPECTED;
        return QelOK;
    }
    return Read(Port(session), item.subspan(kHeaderSize));
}

uint32_t ReadFixed(SessionBlock& session, std::span<uint8_t> answer) {
    return Read(Port(session), answer);
}

}  // namespace qel::frame

// A session of the test itself on the simulated writer "t", standing in for the main window: it
// takes the session's notifications (message 2025) through the program's own window adapter and
// runs one request at a time to its end; and it reads a target back through the library.
#pragma once

#include <commands/read_back.h>
#include <commands/record.h>
#include <commands/request_inputs.h>
#include <commands/request_tracker.h>
#include <devctl/qel.h>

#include <QElapsedTimer>
#include <QTest>
#include <optional>
#include <vector>

#include "qel_window_adapter.h"

namespace qelshell::testing {

class OwnSession {
  public:
    explicit OwnSession(bool gang)
        : gang_(gang),
          receiver_([this](uint32_t message) { OnNotify(message); }),
          adapter_(&receiver_),
          upload_(QelUPLOAD_BUFFER_SIZE),
          read_(QelREAD_BUFFER_SIZE) {
        session_ = QelFlshOpen(&adapter_, QelWM_SESSION_NOTIFY, "t");
        if (!session_) return;
        session_->UploadBuffer = upload_.data();
        session_->ReadBuffer = read_.data();
        session_->EnglishMessages = 1;
    }
    ~OwnSession() {
        if (session_) QelFlshClose(session_);
        adapter_.Detach();
    }
    OwnSession(const OwnSession&) = delete;
    OwnSession& operator=(const OwnSession&) = delete;

    SessionBlock* session() const { return session_; }
    // Notifications that reached this window with its own message number.
    int received() const { return received_; }

    // Sends the request in two stages and follows it to its final record; true on success.
    bool Run(qel::commands::RequestKind kind, int timeoutMs = 30000) {
        const auto request = qel::commands::RequestFor(kind, gang_);
        if (!session_ || !request) return false;
        outcome_.reset();
        tracker_.emplace(*request, true);
        if (qel::commands::SendReset(*session_) != QelOK) return false;
        QElapsedTimer timer;
        timer.start();
        while (!outcome_ && timer.elapsed() < timeoutMs) QTest::qWait(10);
        tracker_.reset();
        return outcome_.value_or(false);
    }

    // The target in `socket` (1-based) as the library reads it back; empty on failure. Byte i
    // of the result is the target's address i.
    std::vector<uint8_t> ReadTarget(unsigned socket) {
        const qel::commands::ReadRange range = qel::commands::ReadRangeOf(*session_);
        if (!range.Fits()) return {};
        qel::commands::FillRead(*session_, socket, uint32_t(range.length));
        if (!Run(qel::commands::RequestKind::kRead)) return {};
        return std::vector<uint8_t>(read_.begin(), read_.begin() + range.length);
    }

  private:
    void OnNotify(uint32_t message) {
        if (message != QelWM_SESSION_NOTIFY || !session_) return;
        qel::commands::Record record;
        if (!qel::commands::FetchRecord(*session_, record)) return;
        ++received_;
        if (!tracker_) return;
        const qel::commands::Step step = tracker_->OnRecord(record);
        using qel::commands::Next;
        if (step.next == Next::kSendRequest)
            qel::commands::SendRequest(*session_, tracker_->request());
        if (step.next == Next::kStartPoll) qel::commands::StartPoll(*session_);
        if (step.next == Next::kDone) outcome_ = true;
        if (step.next == Next::kFailed) outcome_ = false;
    }

    bool gang_;
    NotifyReceiver receiver_;
    QelWindowAdapter adapter_;
    std::vector<uint8_t> upload_;
    std::vector<uint8_t> read_;
    SessionBlock* session_ = nullptr;
    int received_ = 0;
    std::optional<qel::commands::RequestTracker> tracker_;
    std::optional<bool> outcome_;
};

}  // namespace qelshell::testing

// What the setup dialog's window tests share: a session opened on the simulated writer without
// its start command, a main-window stand-in that counts the notifications it gets, and the
// committed sample files.
#pragma once

#include <devctl/qel.h>

#include <QFile>
#include <QTest>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

#include "qel_window_adapter.h"

namespace qelshell::testing {

inline std::vector<uint8_t> Sample(const char* name) {
    QFile file(QStringLiteral(QEL_SOURCE_DIR "/samples/") + name);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The main window's side of the session: its own adapter and message number (2025).
class MainStandIn {
  public:
    MainStandIn()
        : receiver_([this](uint32_t message) {
              if (message == QelWM_SESSION_NOTIFY) ++received;
          }),
          adapter_(&receiver_) {}
    ~MainStandIn() {
        if (session) QelFlshClose(session);
        adapter_.Detach();
    }
    // Opens the session on writer "t"; the dialog fetches the default slot 1.
    bool Open() {
        session = QelFlshOpen(&adapter_, QelWM_SESSION_NOTIFY, "t");
        if (!session) return false;
        session->DefaultSetNumber = 1;
        session->DefaultSetValid = 1;
        session->DefaultSetPresent = 1;
        return true;
    }
    bool Owns() const {
        return session->NotifyWindow == &adapter_ && session->NotifyMessage == QelWM_SESSION_NOTIFY;
    }
    // A request posted now must be heard by the main window.
    bool HearsTheNextRecord() {
        const int before = received;
        std::array<uint8_t, 28> setup{};
        if (QelFlshReset(session, setup.data()) != QelOK) return false;
        for (int i = 0; i < 400 && received == before; ++i) QTest::qWait(25);
        return received > before;
    }
    SessionBlock* session = nullptr;
    std::atomic<int> received{0};

  private:
    NotifyReceiver receiver_;
    QelWindowAdapter adapter_;
};

}  // namespace qelshell::testing

// What the setup dialog's window tests share: a session opened on the simulated writer without
// its start command, a main-window stand-in that counts the notifications it gets, and the
// committed sample files.
#pragma once

#include <devctl/qel.h>

#include <QFile>
#include <QTest>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_dialogs.h"
#include "qel_window_adapter.h"
#include "setup_command.h"
#include "setup_dialog.h"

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

// "ｾﾚｸﾄ" answered by script.
class ScriptedLists final : public FileDialogs {
  public:
    std::optional<std::string> OpenFile(const FileChoice&) override { return {}; }
    std::optional<std::string> SaveFile(const FileChoice&) override { return {}; }
    std::optional<StoredSetResult> StoredSets(const StoredSetInputs& inputs) override {
        asked.push_back(inputs);
        return answer;
    }
    bool LogHistory(const qel::commands::LogHistory&) override { return false; }
    std::vector<StoredSetInputs> asked;
    std::optional<StoredSetResult> answer;
};

// The Setup command's dialog, shown for real and operated by a script once the writer's setting
// has filled it.
class ScriptedSetupRunner final : public SetupDialogRunner {
  public:
    using Script = std::function<void(SetupDialog&)>;
    ScriptedSetupRunner(MessageBoxes& boxes, Script script)
        : boxes_(boxes), script_(std::move(script)) {}
    SetupDialogEnd RunSetupDialog(const SetupDialogInputs& inputs) override {
        ++runs;
        opened = inputs;
        SetupDialog dialog(inputs, boxes_, lists_);
        dialog.show();
        for (int i = 0; i < 600 && dialog.isVisible() && !dialog.flow().Loaded(); ++i) {
            QTest::qWait(25);
        }
        if (dialog.isVisible()) script_(dialog);
        return dialog.end();
    }
    int runs = 0;
    SetupDialogInputs opened;

  private:
    MessageBoxes& boxes_;
    Script script_;
    ScriptedLists lists_;
};

}  // namespace qelshell::testing

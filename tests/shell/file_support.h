// What the file command tests share: the file commands' dialogs answered by script, and a wait
// for the window to settle after a chain of requests.
#pragma once

#include <QTest>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "file_dialogs.h"
#include "main_window.h"
#include "session_engine.h"

namespace qelshell::testing {

class ScriptedDialogs final : public FileDialogs {
  public:
    std::optional<std::string> OpenFile(const FileChoice& choice) override {
        filters.push_back(choice.filter);
        return Next(opens);
    }
    std::optional<std::string> SaveFile(const FileChoice&) override { return Next(saves); }
    std::optional<StoredSetResult> StoredSets(const StoredSetInputs& inputs) override {
        listInputs.push_back(inputs);
        return list ? list(inputs) : std::nullopt;
    }
    bool LogHistory(const qel::commands::LogHistory& shown) override {
        logs.push_back(shown);
        return clearLog;
    }

    std::deque<std::optional<std::string>> opens, saves;  // answered in turn, then cancel
    std::function<std::optional<StoredSetResult>(const StoredSetInputs&)> list;
    bool clearLog = false;
    std::vector<std::string> filters;
    std::vector<StoredSetInputs> listInputs;
    std::vector<qel::commands::LogHistory> logs;

  private:
    static std::optional<std::string> Next(std::deque<std::optional<std::string>>& answers) {
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The window is idle and stays idle (the chains of follow-up requests have ended).
inline bool Settled(MainWindow& window, int timeoutMs = 30000) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (window.engine().State().idle) {
            QTest::qWait(400);
            if (window.engine().State().idle) return true;
        }
        QTest::qWait(50);
    }
    return false;
}

inline StoredSetResult Chosen(unsigned number, std::string path = {}) {
    StoredSetResult result;
    result.number = number;
    result.fetchPath = std::move(path);
    return result;
}

}  // namespace qelshell::testing

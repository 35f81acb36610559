// What the walkthrough tests of both programs share: running a command to its end, reading a
// panel field, filling a serial-number dialog, losing the writer in the middle of an EPV and
// reconnecting, and photographing each step when QEL_WALK_DIR names a folder.
#pragma once

#include <commands/session_facts.h>
#include <setup/setting_layout.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "command_table.h"
#include "main_window.h"
#include "progress_strip.h"
#include "session_engine.h"
#include "shell_support.h"

namespace qelshell::testing {

// Saves `widget` as <QEL_WALK_DIR>/<prefix><shot>-<step>.png; nothing without QEL_WALK_DIR.
inline void PhotographStep(QWidget& widget, const QString& prefix, int shot, const char* step) {
    const QString folder = qEnvironmentVariable("QEL_WALK_DIR");
    if (folder.isEmpty()) return;
    // The trace shows its lines a moment later; the picture shows what the operator sees.
    if (auto* main = qobject_cast<MainWindow*>(&widget)) main->traceText();
    QApplication::processEvents();
    widget.grab().save(QStringLiteral("%1/%2%3-%4.png")
                           .arg(folder, prefix)
                           .arg(shot, 2, 10, QLatin1Char('0'))
                           .arg(step));
}

inline QString Field(MainWindow& window, const char* name) {
    auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// The command ran to its end: idle, and the device commands are offered again.
inline bool Ended(MainWindow& window) {
    return QTest::qWaitFor(
        [&] {
            return window.engine().State().idle && window.action(kCmdEpv)->isEnabled() &&
                   window.action(kCmdChecksum)->isEnabled();
        },
        60000);
}

// Chooses the command, sees it start (its trace line) and waits for its end.
inline bool Run(MainWindow& window, int id) {
    const QString before = window.traceText();
    window.action(id)->trigger();
    if (!QTest::qWaitFor([&] { return window.traceText() != before; }, 5000)) return false;
    return Ended(window);
}

// The address of a four-byte serial number that ends on the default setting's last address.
inline uint32_t LastSerialAddress(MainWindow& window) {
    return qel::commands::ImageLe32(window.engine().Session()->SettingImage,
                                    qel::setup::set::kRangeEnd) -
           3;
}

// Either program's serial-number dialog: four-byte numbers from 0x1000 at `address`.
inline void FillSerialFields(QWidget& dialog, uint32_t address) {
    dialog.findChild<QLineEdit*>("addressEdit")->setText(QString::number(address, 16));
    dialog.findChild<QComboBox*>("sizeList")->setCurrentIndex(2);
    dialog.findChild<QLineEdit*>("dataEdit")->setText("1000");
}

// The writer goes away in the middle of an EPV: one message, the device commands greyed,
// Reconnect offered and the bar back at 0. The caller checks QTest::currentTestFailed() after it.
inline void LoseWriterDuringEpv(MainWindow& window, SimulatedWriter& writer, ScriptedBoxes& boxes) {
    window.action(kCmdEpv)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!window.engine().State().idle, 5000);
    writer.Stop();
    // A fast simulator may have finished the EPV before it went away: the next one meets
    // the missing writer instead.
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty() || window.engine().State().idle, 30000);
    if (boxes.shown.empty()) window.action(kCmdEpv)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(window.action(kCmdReconnect)->isEnabled(), 30000);
    QVERIFY(!window.action(kCmdEpv)->isEnabled());
    QCOMPARE(window.findChild<ProgressStrip*>(QStringLiteral("progressStrip"))->position(), 0);
}

// The writer is back: Reconnect makes the window ready again, with the image `hexName` still
// shown and no message. The caller checks QTest::currentTestFailed() after it.
inline void ReconnectWhenBack(MainWindow& window, SimulatedWriter& writer, ScriptedBoxes& boxes,
                              const QString& hexName) {
    writer.Restart();
    QVERIFY(writer.Ready());
    const size_t shown = boxes.shown.size();
    window.action(kCmdReconnect)->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
    QVERIFY(Ended(window));
    QCOMPARE(Field(window, "hexNameValue"), hexName);
    QCOMPARE(boxes.shown.size(), shown);
}

}  // namespace qelshell::testing

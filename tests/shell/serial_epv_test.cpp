// The gang window's serial-number EPV: the settings dialog's fields and checks, arming it from
// the menu, the run against a writer-sim daemon (consecutive values in the eight sockets, shown in
// the cells and held by the targets), the advance of the start value, the question before values
// that would wrap, and the check box taking it back.
#include <commands/session_facts.h>
#include <setup/setting_layout.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "command_table.h"
#include "main_window.h"
#include "own_session.h"
#include "serial_settings_dialog.h"
#include "session_engine.h"
#include "shell_support.h"
#include "socket_cell.h"

using namespace qelshell;
using namespace qelshell::testing;
using qel::commands::RequestKind;

namespace {

struct Fields {
    QString address;
    int sizeIndex;
    QString data;
    bool down;
};

Fields Shown(QDialog& dialog) {
    return {dialog.findChild<QLineEdit*>("addressEdit")->text(),
            dialog.findChild<QComboBox*>("sizeList")->currentIndex(),
            dialog.findChild<QLineEdit*>("dataEdit")->text(),
            dialog.findChild<QRadioButton*>("downRadio")->isChecked()};
}

void Enter(QDialog& dialog, const Fields& fields) {
    dialog.findChild<QLineEdit*>("addressEdit")->setText(fields.address);
    dialog.findChild<QComboBox*>("sizeList")->setCurrentIndex(fields.sizeIndex);
    dialog.findChild<QLineEdit*>("dataEdit")->setText(fields.data);
    dialog.findChild<QRadioButton*>(fields.down ? "downRadio" : "upRadio")->setChecked(true);
}

// Answers the next modal dialog: enters `fields` and presses OK (or Cancel without fields).
void AnswerSettingsDialog(std::optional<Fields> fields) {
    QTimer::singleShot(0, [fields] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        if (!fields) {
            QTest::mouseClick(dialog->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
            return;
        }
        Enter(*dialog, *fields);
        QTest::mouseClick(dialog->findChild<QPushButton*>("okButton"), Qt::LeftButton);
    });
}

QString GroupField(MainWindow& window, const char* name) {
    return window.findChild<QLineEdit*>(name)->text();
}

uint32_t RangeEnd(const SessionBlock& session) {
    return qel::commands::ImageLe32(session.SettingImage, qel::setup::set::kRangeEnd);
}

SerialSettings Confirmed(uint8_t size, uint64_t value) {
    SerialSettings settings;
    settings.set = true;
    settings.address = 0x3FF0;
    settings.size = size;
    settings.SetValue(value);
    return settings;
}

}  // namespace

class SerialEpvTests : public QObject {
    Q_OBJECT
  private slots:
    void settingsDialogShowsAndChecksItsFields() {
        struct Case {
            const char* name;
            SerialSettings current;
            uint32_t limit;
            Fields shown;         // on opening
            Fields entered;       // then OK
            const char* warning;  // empty: accepted
        };
        const Case cases[] = {
            {"never confirmed",
             SerialSettings{},
             0x3FFF,
             {"0", 0, "0", false},
             {"3fff", 0, "ff", false},
             ""},
            {"size 1 beyond the limit",
             Confirmed(1, 0xAB),
             0x3FF0,
             {"3ff0", 0, "ab", false},
             {"3ff1", 0, "1", false},
             "Warning|An address is illegal"},
            {"size 4 at the limit",
             Confirmed(4, 0x12345678),
             0x3FF3,
             {"3ff0", 2, "12345678", false},
             {"3ff0", 2, "123456789", false},
             "Warning|Data are illegal"},
            {"size 4, last byte past the limit",
             Confirmed(4, 1),
             0x3FF2,
             {"3ff0", 2, "1", false},
             {"3ff0", 2, "1", false},
             "Warning|An address is illegal"},
            {"size 8",
             Confirmed(8, 0x123456789ABCDEF0),
             0x3FF7,
             {"3ff0", 3, "123456789abcdef0", false},
             {"3ff0", 3, "FFFFFFFFFFFFFFFF", true},
             ""},
        };
        for (const Case& c : cases) {
            ScriptedBoxes boxes;
            SerialSettingsDialog dialog(c.current, c.limit, Language::English, boxes);
            dialog.show();
            QCOMPARE(dialog.windowTitle(), QString("ｼﾘｱﾙNo.付EPV"));
            QCOMPARE(dialog.findChild<QComboBox*>("sizeList")->count(), 4);
            QCOMPARE(dialog.findChild<QPushButton*>("okButton")->text(), QString("設定"));
            QVERIFY(!dialog.findChild<QRadioButton*>("customRadio")->isEnabled());
            const Fields shown = Shown(dialog);
            QCOMPARE(shown.address, c.shown.address);
            QCOMPARE(shown.sizeIndex, c.shown.sizeIndex);
            QCOMPARE(shown.data, c.shown.data);
            QCOMPARE(shown.down, c.shown.down);

            Enter(dialog, c.entered);
            QTest::mouseClick(dialog.findChild<QPushButton*>("okButton"), Qt::LeftButton);
            QCOMPARE(Joined(boxes.shown), std::string(c.warning) + (*c.warning ? "\n" : ""));
            // A refused field keeps the dialog open with what was typed.
            QCOMPARE(dialog.isVisible(), *c.warning != 0);
            if (*c.warning) {
                QCOMPARE(Shown(dialog).data, c.entered.data);
                continue;
            }
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
            QVERIFY(dialog.settings().set);
            QCOMPARE(dialog.settings().down, c.entered.down);
        }
    }

    // Armed from the menu, the EPV writes consecutive values into the eight targets; the cells
    // show them, the group shows where the next run starts, and the targets hold them.
    void serialEpvWritesConsecutiveValuesIntoTheEightSockets() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        uint32_t address = 0;
        {
            MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true},
                              &boxes);
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
            address = RangeEnd(*window.engine().Session()) - 3;

            AnswerSettingsDialog(Fields{QString::number(address, 16), 2, "FE", false});
            window.action(kCmdSerialEpv)->trigger();
            QVERIFY(window.findChild<QCheckBox*>("serialCheck")->isChecked());
            QCOMPARE(GroupField(window, "serialAddress"), QString::number(address, 16));
            QCOMPARE(GroupField(window, "serialSize"), QString("4"));
            QCOMPARE(GroupField(window, "serialData"), QString("000000fe"));
            QCOMPARE(GroupField(window, "serialAlgorithm"), QString("+1"));

            for (int run = 0; run < 2; ++run) {
                window.action(kCmdEpv)->trigger();
                QVERIFY(!window.engine().State().idle);
                QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
                QVERIFY2(boxes.shown.empty() && boxes.asked.empty(),
                         (Joined(boxes.shown) + Joined(boxes.asked)).c_str());
                QVERIFY(window.traceText().contains(">>COMMAND: Serial Epv"));
                for (int i = 0; i < 8; ++i) {
                    QCOMPARE(window.socket(i)->cell(1),
                             QString("%1").arg(0xFE + 8 * run + i, 8, 16, QChar('0')));
                    QCOMPARE(window.socket(i)->cell(2), QString("OK"));
                }
                QCOMPARE(GroupField(window, "serialData"),
                         QString("%1").arg(0xFE + 8 * (run + 1), 8, 16, QChar('0')));
            }
            boxes.answer = true;  // the quit question
        }
        // The targets hold the second run's numbers, little-endian at the address.
        OwnSession own(true);
        QVERIFY(own.session());
        QVERIFY(own.Run(RequestKind::kStart));
        for (unsigned socket = 1; socket <= 8; ++socket) {
            const std::vector<uint8_t> back = own.ReadTarget(socket);
            QVERIFY(back.size() > address + 3);
            uint32_t value = 0;
            for (int i = 3; i >= 0; --i) value = value << 8 | back[address + uint32_t(i)];
            QCOMPARE(value, 0x106u + socket - 1);
        }
    }

    // A socket whose target fails gets no number: its cells are emptied, its number is listed
    // as missing, and the next run still starts after the last socket.
    void aFailedSocketsNumberIsListedAsMissing() {
        SimulatedWriter writer({"--target-fault", "3:43:any:poll"});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        const uint32_t address = RangeEnd(*window.engine().Session()) - 1;
        AnswerSettingsDialog(Fields{QString::number(address, 16), 1, "10", true});
        window.action(kCmdSerialEpv)->trigger();
        window.action(kCmdEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY2(QString::fromStdString(boxes.shown[0]).startsWith("Kestrin|KV 3 : "),
                 boxes.shown[0].c_str());
        const QString expected[] = {"0010", "000f", "", "000d", "000c", "000b", "000a", "0009"};
        for (int i = 0; i < 8; ++i) QCOMPARE(window.socket(i)->cell(1), expected[i]);
        QCOMPARE(window.socket(2)->cell(2), QString("NG"));
        QCOMPARE(window.findChild<QPlainTextEdit*>("missingBox")->toPlainText(), QString("000e "));
        QCOMPARE(GroupField(window, "serialData"), QString("0008"));
        QCOMPARE(GroupField(window, "serialAlgorithm"), QString("-1"));
        boxes.answer = true;
    }

    // Values that would wrap: the operator is asked, naming the socket; declined, nothing runs;
    // accepted, the described wrap rule applies. Clearing the check box gives the plain EPV.
    void valuesThatWouldWrapAreAskedForFirst() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        const uint32_t address = RangeEnd(*window.engine().Session());
        AnswerSettingsDialog(Fields{QString::number(address, 16), 0, "FD", false});
        window.findChild<QCheckBox*>("serialCheck")->click();
        QVERIFY(window.engine().Serial().On());

        // The question comes when the EPV is sent: not behind the button mask that follows the
        // start, nor behind a button poll.
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle && !window.engine().Exchanging(),
                                 5000);
        boxes.answer = false;
        window.action(kCmdEpv)->trigger();
        QCOMPARE(boxes.asked.size(), size_t(1));
        QVERIFY2(QString::fromStdString(boxes.asked[0]).contains("Socket 4 would write 00"),
                 boxes.asked[0].c_str());
        QVERIFY(window.engine().State().idle);
        QTest::qWait(300);
        QVERIFY(window.engine().State().idle);
        QVERIFY(window.socket(0)->cell(1).isEmpty());
        QCOMPARE(GroupField(window, "serialData"), QString("fd"));

        boxes.answer = true;
        window.action(kCmdEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        QCOMPARE(boxes.asked.size(), size_t(2));
        const QString expected[] = {"fd", "fe", "ff", "00", "01", "02", "03", "04"};
        for (int i = 0; i < 8; ++i) QCOMPARE(window.socket(i)->cell(1), expected[i]);
        QCOMPARE(GroupField(window, "serialData"), QString("05"));

        // Cleared: the group empties and the EPV is the plain one again.
        window.findChild<QCheckBox*>("serialCheck")->click();
        QVERIFY(!window.engine().Serial().On());
        QVERIFY(GroupField(window, "serialData").isEmpty());
        window.action(kCmdEpv)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        QVERIFY(window.socket(0)->cell(1).isEmpty());
        QCOMPARE(boxes.asked.size(), size_t(2));

        // Cancel in the dialog disarms too.
        AnswerSettingsDialog(std::nullopt);
        window.action(kCmdSerialEpv)->trigger();
        QVERIFY(!window.engine().Serial().On());
        QVERIFY(!window.findChild<QCheckBox*>("serialCheck")->isChecked());
        boxes.answer = true;
    }
};

QTEST_MAIN(SerialEpvTests)
#include "serial_epv_test.moc"

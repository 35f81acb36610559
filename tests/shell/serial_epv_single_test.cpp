// The single writer's serial-number EPV dialog against a writer-sim daemon: runs in a row write
// consecutive values into the targets (read back from the simulator's socket), the value field
// counts on and wraps, refused fields send nothing, a target that is not blank shows the text of
// its code and keeps the value, and the session's notifications go back to the main window
// whichever way the dialog closes.
#include <commands/session_facts.h>
#include <result_texts.h>
#include <setup/setting_layout.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "own_session.h"
#include "serial_epv_dialog.h"
#include "shell_support.h"
#include "shell_view.h"

using namespace qelshell;
using namespace qelshell::testing;
using qel::commands::RequestKind;

namespace {

// The main window's status line and progress bar, as the dialog writes them.
class RecordingView final : public ShellView {
  public:
    void AppendTrace(const std::string&) override {}
    void ClearTrace() override {}
    void ShowStatusLine(const std::string& text) override { statusLine = text; }
    void ShowProgress(int percent) override { progress.push_back(percent); }
    void ShowPanel(const PanelTexts&) override {}
    void ShowSocketCell(int, int, const std::string&) override {}
    void ShowSocketPicture(int, SocketPicture) override {}
    void ApplyCommandState(const CommandState&) override {}
    void SetStartTimer(bool) override {}
    void StartButtonPoll(bool) override {}
    std::string statusLine;
    std::vector<int> progress;
};

uint32_t RangeEnd(const SessionBlock& session) {
    return qel::commands::ImageLe32(session.SettingImage, qel::setup::set::kRangeEnd);
}

// The dialog on `session`, driven through its fields and buttons.
struct Dialog {
    Dialog(OwnSession& own, uint32_t limit, ShellView& view, MessageBoxes& boxes)
        : dialog(own.session(), limit, "Dovelin", Language::English, view, boxes) {
        dialog.show();
    }
    QLineEdit* field(const char* name) { return dialog.findChild<QLineEdit*>(name); }
    void Enter(const QString& address, int sizeIndex, const QString& data, bool down) {
        field("addressEdit")->setText(address);
        dialog.findChild<QComboBox*>("sizeList")->setCurrentIndex(sizeIndex);
        field("dataEdit")->setText(data);
        dialog.findChild<QRadioButton*>(down ? "downRadio" : "upRadio")->setChecked(true);
    }
    QPushButton* button(const char* name) { return dialog.findChild<QPushButton*>(name); }
    // "EPV" and wait until the run has ended; false when it did not end in time.
    bool Epv() {
        QTest::mouseClick(button("okButton"), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !dialog.running(); }, 30000);
    }
    QString data() { return field("dataEdit")->text(); }
    SerialEpvDialog dialog;
};

uint32_t ValueAt(const std::vector<uint8_t>& target, uint32_t address, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | target.at(address + uint32_t(i));
    return value;
}

}  // namespace

class SerialEpvSingleTests : public QObject {
    Q_OBJECT
  private slots:
    void RunsInARowWriteConsecutiveValuesIntoTheTargets() {
        SimulatedWriter writer({}, false);
        QVERIFY(writer.Ready());
        OwnSession own(false);
        QVERIFY(own.session());
        QVERIFY(own.Run(RequestKind::kStart));
        const uint32_t limit = RangeEnd(*own.session());
        const uint32_t address = limit - 0x0F;
        ScriptedBoxes boxes;
        RecordingView view;
        QString value = "12345678";
        for (uint32_t target = 0; target < 3; ++target) {
            // The operator puts the next target in and presses "EPV"; here each target is read
            // back after its run, so the dialog is closed in between and opened on the value
            // it showed.
            {
                Dialog dialog(own, limit, view, boxes);
                QCOMPARE(own.session()->NotifyMessage, kSerialEpvDialogMessage);
                dialog.Enter(QString::number(address, 16), 2, value, false);
                const int before = own.received();
                QTest::mouseClick(dialog.button("okButton"), Qt::LeftButton);
                QVERIFY(dialog.dialog.running());
                QVERIFY(!dialog.button("okButton")->isEnabled());
                dialog.dialog.reject();  // not while the run goes on
                QVERIFY(dialog.dialog.isVisible());
                QVERIFY(QTest::qWaitFor([&] { return !dialog.dialog.running(); }, 30000));
                QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
                QCOMPARE(own.received(), before);  // every record went to the dialog
                QVERIFY(dialog.button("okButton")->isEnabled());
                QCOMPARE(dialog.data(), QString::number(0x12345679 + target, 16));
                QVERIFY(!view.statusLine.empty());
                QCOMPARE(view.progress.back(), 100);
                value = dialog.data();
                dialog.dialog.reject();
                QVERIFY(!dialog.dialog.isVisible());
            }
            QCOMPARE(own.session()->NotifyMessage, uint32_t(QelWM_SESSION_NOTIFY));
            const std::vector<uint8_t> back = own.ReadTarget(1);
            QVERIFY(!back.empty());
            QCOMPARE(ValueAt(back, address, 4), 0x12345678 + target);
        }
    }

    void TheValueCountsOnAndWrapsRefusedFieldsSendNothing() {
        SimulatedWriter writer({}, false);
        QVERIFY(writer.Ready());
        OwnSession own(false);
        QVERIFY(own.Run(RequestKind::kStart));
        const uint32_t limit = RangeEnd(*own.session());
        ScriptedBoxes boxes;
        RecordingView view;
        Dialog dialog(own, limit, view, boxes);
        // Opens on address and value 0, size 1, counting up.
        QCOMPARE(dialog.field("addressEdit")->text(), QString("0"));
        QCOMPARE(dialog.data(), QString("0"));
        QCOMPARE(dialog.dialog.findChild<QComboBox*>("sizeList")->count(), 3);

        struct Run {
            int sizeIndex;
            const char* data;
            bool down;
            const char* shown;  // the value field after the run
        };
        const Run runs[] = {
            {0, "FF", false, "0"}, {1, "0", true, "ffff"}, {2, "0", true, "ffffffff"}};
        const QString address = QString::number(limit - 3, 16);
        for (const Run& run : runs) {
            dialog.Enter(address, run.sizeIndex, run.data, run.down);
            QVERIFY(dialog.Epv());
            QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
            QCOMPARE(dialog.data(), QString(run.shown));
        }
        // The value shown is the one the next run writes.
        dialog.Enter(address, 0, "0", false);
        QVERIFY(dialog.Epv());
        QCOMPARE(dialog.data(), QString("1"));

        struct Refused {
            const char* address;
            int sizeIndex;
            const char* data;
            const char* box;
        };
        const Refused refused[] = {
            {"0", 2, "123456789", "Warning|Data are illegal"},
            {"0", 0, "100", "Warning|Data are illegal"},
            {"0", 1, "-1", "Warning|Data are illegal"},
            {"zz", 0, "1", "Warning|An address is illegal"},
        };
        for (const Refused& r : refused) {
            boxes.shown.clear();
            dialog.Enter(r.address, r.sizeIndex, r.data, false);
            QTest::mouseClick(dialog.button("okButton"), Qt::LeftButton);
            QVERIFY(!dialog.dialog.running());
            QCOMPARE(Joined(boxes.shown), std::string(r.box) + "\n");
        }
        // Eight digits fit size 4.
        boxes.shown.clear();
        dialog.Enter(address, 2, "12345678", false);
        QVERIFY(dialog.Epv());
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QCOMPARE(dialog.data(), QString("12345679"));
    }

    void TheAddressLimitCountsTheWholeNumber() {
        // No session is needed to refuse: the check comes first.
        ScriptedBoxes boxes;
        RecordingView view;
        SerialEpvDialog dialog(nullptr, 0xFFFF, "Dovelin", Language::English, view, boxes);
        auto* address = dialog.findChild<QLineEdit*>("addressEdit");
        auto* size = dialog.findChild<QComboBox*>("sizeList");
        auto* epv = dialog.findChild<QPushButton*>("okButton");
        address->setText("FFFE");
        size->setCurrentIndex(2);
        QTest::mouseClick(epv, Qt::LeftButton);
        QCOMPARE(Joined(boxes.shown), std::string("Warning|An address is illegal\n"));
        boxes.shown.clear();
        address->setText("FFFC");
        QTest::mouseClick(epv, Qt::LeftButton);
        QCOMPARE(Joined(boxes.shown), std::string("Dovelin|It is thread injustice\n"));
    }

    void ATargetThatIsNotBlankShowsItsCodesTextAndKeepsTheValue() {
        SimulatedWriter writer({"--target-fault", "1:40"}, false);
        QVERIFY(writer.Ready());
        OwnSession own(false);
        QVERIFY(own.Run(RequestKind::kStart));
        ScriptedBoxes boxes;
        RecordingView view;
        Dialog dialog(own, RangeEnd(*own.session()), view, boxes);
        dialog.Enter("10", 1, "abcd", false);
        QVERIFY(dialog.Epv());
        QCOMPARE(Joined(boxes.shown),
                 std::string("Dovelin|") + qel::messages::TargetStatusText(40, true) + "\n");
        QCOMPARE(dialog.data(), QString("abcd"));
        QVERIFY(dialog.button("okButton")->isEnabled());
        QVERIFY(dialog.button("cancelButton")->isEnabled());
    }

    // Whichever way the dialog closes, a record posted afterwards reaches the main window.
    void TheNotificationsGoBackAfterEveryWayOut() {
        SimulatedWriter writer({"--target-fault", "1:43:any:poll"}, false);
        QVERIFY(writer.Ready());
        OwnSession own(false);
        QVERIFY(own.Run(RequestKind::kStart));
        ScriptedBoxes boxes;
        RecordingView view;
        enum class Way { kCancelButton, kAfterFailure, kDestroyed };
        for (Way way : {Way::kCancelButton, Way::kAfterFailure, Way::kDestroyed}) {
            {
                auto dialog = std::make_unique<Dialog>(own, RangeEnd(*own.session()), view, boxes);
                if (way == Way::kAfterFailure) {
                    dialog->Enter("10", 0, "1", false);
                    boxes.shown.clear();
                    QVERIFY(dialog->Epv());
                    QCOMPARE(boxes.shown.size(), size_t(1));
                }
                if (way != Way::kDestroyed) {
                    QTest::mouseClick(dialog->button("cancelButton"), Qt::LeftButton);
                    QVERIFY(!dialog->dialog.isVisible());
                }
            }
            QCOMPARE(own.session()->NotifyMessage, uint32_t(QelWM_SESSION_NOTIFY));
            const int before = own.received();
            QVERIFY(own.Run(RequestKind::kImageInfo));
            QVERIFY(own.received() > before);
        }
    }
};

QTEST_MAIN(SerialEpvSingleTests)
#include "serial_epv_single_test.moc"

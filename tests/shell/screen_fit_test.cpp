// The operator's windows on a 1366x768 screen, in Japanese (whose font sets the taller lines):
// each fits with room left for a title bar and a desktop panel. Fixed-size windows cannot be
// shrunk by the window manager, so a window that grows past this is cut off on such a screen.
#include <QApplication>
#include <QtTest>

#include "log_history_dialog.h"
#include "main_window.h"
#include "setup_dialog_support.h"
#include "shell_support.h"
#include "stored_set_dialog.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// A title bar of 37 pixels and a panel of 32 above or below the windows.
constexpr QSize kRoom{1366, 768 - 37 - 32};

QByteArray Measured(const char* what, const QSize& size) {
    return QByteArray(what) + " is " + QByteArray::number(size.width()) + "x" +
           QByteArray::number(size.height());
}

bool Fits(const QSize& size) {
    return size.width() <= kRoom.width() && size.height() <= kRoom.height();
}

}  // namespace

class ScreenFitTest : public QObject {
    Q_OBJECT
  private slots:
    void mainWindowsFit() {
        ScriptedBoxes boxes;
        for (const ShellVariant* variant : {&kGangShell, &kSingleShell}) {
            MainWindow window(*variant, Language::Japanese, WindowOptions{"t", true, false},
                              &boxes);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY2(Fits(window.size()), Measured(variant->product, window.size()).constData());
        }
    }

    void dialogsFit() {
        ScriptedBoxes boxes;
        qel::commands::LogHistory log;
        log.operation = "EPV";
        for (uint16_t i = 1; i <= 31; ++i) log.rows.push_back({i, 43});
        LogHistoryDialog history(log, Language::Japanese, boxes, "Dovelin");
        history.show();
        QVERIFY2(Fits(history.size()), Measured("log history", history.size()).constData());

        StoredSetInputs inputs;
        inputs.mode = StoredSetMode::Choose;
        StoredSetDialog sets(inputs, Language::Japanese, boxes);
        sets.show();
        QVERIFY2(Fits(sets.size()), Measured("stored-setting list", sets.size()).constData());
    }

    // The tallest dialog: the setup dialog filled from a stored setting of the simulated writer.
    void setupDialogFits() {
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        MainStandIn main;
        QVERIFY(main.Open());
        ScriptedBoxes boxes;
        ScriptedLists lists;
        SetupDialogInputs inputs;
        inputs.variant = &kGangShell;
        inputs.session = main.session;
        inputs.settingPresent = true;
        inputs.settingFileName = "family1-demo";
        SetupDialog dialog(inputs, boxes, lists);
        dialog.show();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.flow().Loaded(), 15000);
        QVERIFY2(Fits(dialog.size()), Measured("setup dialog", dialog.size()).constData());
        dialog.reject();
    }
};

// The Japanese locale picks the fonts the Japanese operator gets.
int main(int argc, char** argv) {
    qputenv("LC_ALL", "ja_JP.UTF-8");
    qputenv("LANG", "ja_JP.UTF-8");
    QApplication app(argc, argv);
    ScreenFitTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "screen_fit_test.moc"

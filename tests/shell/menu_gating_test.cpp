// Menus and toolbar by the enable rules against a writer-sim daemon: idle with a default setting
// and an image, while a blank check runs (menus stay on, its commands grey), while an EPV runs
// (the writer menus grey), and idle again after each.
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

#include "command_table.h"
#include "main_window.h"
#include "session_engine.h"
#include "shell_support.h"
#include "shell_variant.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// "file programmer device": 1 for an enabled menu title (help sits in the corner, always on).
QString MenuStates(MainWindow& window) {
    QString states;
    for (QAction* menu : window.menuBar()->actions()) states += menu->isEnabled() ? '1' : '0';
    return states;
}

// The toolbar's buttons in their order: 1 for an enabled one.
QString ToolStates(MainWindow& window) {
    QString states;
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("toolbar"));
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) states += action->isEnabled() ? '1' : '0';
    }
    return states;
}

QString ActionStates(MainWindow& window, std::initializer_list<int> ids) {
    QString states;
    for (int id : ids) states += window.action(id)->isEnabled() ? '1' : '0';
    return states;
}

}  // namespace

class MenuGatingTest : public QObject {
    Q_OBJECT
  private slots:
    void menusDuringCommands_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("menusWhileRunning");
        // The command is chosen while the program asks the writer for its start button: it
        // waits for that exchange, and shows as taken at once.
        QTest::addColumn<bool>("duringPoll");
        QTest::newRow("blank check leaves the menus on") << int(kCmdBlank) << "111" << false;
        QTest::newRow("security leaves the menus on") << int(kCmdSecurity) << "111" << false;
        QTest::newRow("EPV greys them") << int(kCmdEpv) << "000" << false;
        QTest::newRow("erase greys them") << int(kCmdErase) << "000" << false;
        QTest::newRow("EPV during the poll") << int(kCmdEpv) << "000" << true;
        QTest::newRow("blank check during the poll") << int(kCmdBlank) << "111" << true;
    }
    void menusDuringCommands() {
        QFETCH(int, command);
        QFETCH(QString, menusWhileRunning);
        QFETCH(bool, duringPoll);
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", false, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QTest::qWait(100);  // the button release that follows the start

        const std::initializer_list<int> device = {kCmdBlank,    kCmdErase,    kCmdProgram,
                                                   kCmdVerify,   kCmdEpv,      kCmdSecurity,
                                                   kCmdChecksum, kCmdSignature};
        const QString idleMenus = MenuStates(window);
        const QString idleTools = ToolStates(window);
        QCOMPARE(idleMenus, QStringLiteral("111"));
        QCOMPARE(ActionStates(window, device), QStringLiteral("11111111"));
        QVERIFY(window.action(kCmdSetup)->isEnabled());
        QVERIFY(!window.action(kCmdReconnect)->isEnabled());
        QVERIFY(window.action(kCmdRead)->isEnabled());  // the sample setting offers the read
        // Every button but Reconnect, the last.
        QCOMPARE(idleTools, QString(idleTools.size() - 1, '1') + '0');

        if (duringPoll) window.engine().PollStartButton();
        window.action(command)->trigger();
        QVERIFY(!window.engine().State().idle);
        QCOMPARE(MenuStates(window), menusWhileRunning);
        // One command at a time: every writer command is grey while it runs.
        QCOMPARE(ActionStates(window, device), QStringLiteral("00000000"));
        QVERIFY(!window.action(kCmdSetup)->isEnabled());
        QVERIFY(!ToolStates(window).contains('1'));
        QVERIFY(window.action(kCmdAbout)->isEnabled());
        QVERIFY(window.action(kCmdQuit)->isEnabled());

        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QCOMPARE(MenuStates(window), idleMenus);
        QCOMPARE(ToolStates(window), idleTools);
        QCOMPARE(ActionStates(window, device), QStringLiteral("11111111"));
    }

    // Without a writer: the writer menus stay reachable (the file menu holds Reconnect), the
    // device menu is grey, every writer command too.
    void menusWithoutWriter() {
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{{}, false, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().linkLost, 15000);
        QCOMPARE(MenuStates(window), QStringLiteral("110"));
        QCOMPARE(ToolStates(window).count('1'), 1);  // Reconnect
        QVERIFY(window.action(kCmdReconnect)->isEnabled());
    }
};

QTEST_MAIN(MenuGatingTest)
#include "menu_gating_test.moc"

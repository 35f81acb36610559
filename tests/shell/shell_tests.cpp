// The operator's window: menus and toolbar as stored, the quit confirmation, the notification
// adapter across threads, start-up without a writer (message, window kept, Reconnect offered),
// and the texts of the set-up panel and the About box.
#include <commands/session_facts.h>
#include <commands/setup_panel.h>
#include <commands/version_checks.h>
#include <result_texts.h>
#include <setup/parameter_image.h>
#include <setup/setting_layout.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "about_facts.h"
#include "command_table.h"
#include "main_window.h"
#include "message_boxes.h"
#include "panel_format.h"
#include "qel_window_adapter.h"
#include "session_engine.h"
#include "shell_support.h"
#include "shell_variant.h"
#include "socket_cell.h"

using namespace qelshell;

using namespace qelshell::testing;

// Qt Test runs each private slot below as one test, and a slot ending in _data supplies the rows
// for the slot of the same name without it. Each test builds its own ScriptedBoxes and MainWindow,
// so no test sees another's window, messages or answers.
class ShellTests : public QObject {
    Q_OBJECT
  private slots:
    // Runs once before the first test. It creates the folder named by QEL_WRITER_DIR, or a "none"
    // folder under the temporary path when that variable is unset; mkpath also creates any parents
    // and succeeds if the folder already exists.
    void initTestCase() {
        QDir().mkpath(qEnvironmentVariable("QEL_WRITER_DIR", QDir::tempPath() + "/none"));
    }

    // Each row names the shell variant, the language, the full toolbar label list in order, and
    // one caption that must appear among the programmer-menu actions created for that variant.
    void menusAndToolbar_data() {
        QTest::addColumn<bool>("gang");
        QTest::addColumn<bool>("japanese");
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<QString>("programmerEntry");
        // Both lists hold eight labels in the same order, and EPV is spelled the same in both, so
        // each row's list describes the whole toolbar.
        const QStringList english{"Setup",   "Download", "Blank", "Erase",
                                  "Program", "Verify",   "EPV",   "Reconnect"};
        const QStringList japanese{"ｾｯﾄｱｯﾌﾟ", "ﾀﾞｳﾝﾛｰﾄﾞ", "ﾌﾞﾗﾝｸ", "ｲﾚｰｽﾞ",
                                   "ﾌﾟﾛｸﾞﾗﾑ", "ﾍﾞﾘﾌｧｲ",   "EPV",   "再接続"};
        // The caption is matched only against the two programmer actions present for the variant,
        // so a row fails if its caption belongs to a command of the other variant.
        QTest::newRow("gang english") << true << false << english << "GANG ﾌｧｰﾑｳェｱ更新(&G)";
        QTest::newRow("gang japanese") << true << true << japanese << "KV ﾌｧｰﾑｳｪｱ更新(&S)";
        QTest::newRow("single english") << false << false << english << "ﾛｸﾞ履歴(&L)";
        QTest::newRow("single japanese") << false << true << japanese << "ﾌｧｰﾑｳェｱ更新(&F)";
    }
    // These options (empty first field, both flags false) are also used by the other tests that
    // run no writer, so nothing here depends on a session starting.
    void menusAndToolbar() {
        QFETCH(bool, gang);
        QFETCH(bool, japanese);
        QFETCH(QStringList, tools);
        QFETCH(QString, programmerEntry);
        // ScriptedBoxes records each question in asked and each message in shown, and it replies
        // to questions with its answer field. Tests read those vectors instead of showing real
        // dialogs.
        ScriptedBoxes boxes;
        MainWindow window(gang ? kGangShell : kSingleShell,
                          japanese ? Language::Japanese : Language::English,
                          WindowOptions{{}, false, false}, &boxes);
        // Menu captions are stored once and never follow the language.
        QCOMPARE(MenuTitles(window),
                 (QStringList{"ﾌｧｲﾙ(&F)", "ﾌﾟﾛｸﾞﾗﾏ(&P)", "ﾃﾞﾊﾞｲｽ(&D)", "ﾍﾙﾌﾟ(&H)"}));
        // The whole list is compared, so an extra tool, a missing one or a changed order fails the
        // row.
        QCOMPARE(ToolLabels(window), tools);
        QCOMPARE(window.windowTitle(), QString(gang ? "Kestrin" : "Dovelin"));

        // Of these four programmer-menu commands, exactly two must exist for any one variant. Each
        // one present must be flagged for that variant in the command table.
        const int programmerIds[] = {kCmdGangFirmware, kCmdUnitFirmware, kCmdLogHistory,
                                     kCmdFirmware};
        int present = 0;
        for (int id : programmerIds) {
            if (QAction* action = window.action(id)) {
                ++present;
                // variants is a bit mask; masking it with kGangOnly or kSingleOnly checks the flag
                // for the variant under test, and the action's caption is printed if the check
                // fails.
                QVERIFY2(FindCommand(id)->variants & (gang ? kGangOnly : kSingleOnly),
                         qPrintable(action->text()));
            }
        }
        QCOMPARE(present, 2);
        // A second pass over the same ids, because action() returns null for commands the variant
        // lacks and text() may only be read on one that exists.
        bool found = false;
        for (int id : programmerIds) {
            if (window.action(id) && window.action(id)->text() == programmerEntry) found = true;
        }
        QVERIFY(found);

        // One command carries three separate texts: the menu caption with its accelerator, the
        // status-bar tip, and a tooltip that matches the short toolbar label.
        QAction* blank = window.action(kCmdBlank);
        QVERIFY(blank);
        QCOMPARE(blank->text(), QString("ﾌﾞﾗﾝｸﾁｪｯｸ(&B)"));
        QCOMPARE(blank->statusTip(), QString("Check if the target device is blank."));
        QCOMPARE(blank->toolTip(), QString("Blank"));
        // Without a session the writer commands are grey; About and quit never are.
        QVERIFY(!blank->isEnabled());
        QVERIFY(window.action(kCmdAbout)->isEnabled());
        QVERIFY(window.action(kCmdQuit)->isEnabled());
        // Only the gang window creates socket cells. They are indexed 0 to 7, so socket(7) exists
        // and socket(8) is null.
        QCOMPARE(window.socket(0) != nullptr, gang);
        if (gang) QVERIFY(window.socket(7) && !window.socket(8));
    }

    // The answer is the reply ScriptedBoxes gives to the quit question: false cancels, true
    // confirms.
    void quitConfirmation_data() {
        QTest::addColumn<bool>("answer");
        QTest::newRow("cancel keeps the window") << false;
        QTest::newRow("ok closes it") << true;
    }
    void quitConfirmation() {
        QFETCH(bool, answer);
        ScriptedBoxes boxes;
        boxes.answer = answer;
        MainWindow window(kGangShell, Language::Japanese, WindowOptions{{}, false, false}, &boxes);
        // The window is shown and exposed first, so that isVisible afterwards tells whether the
        // window closed; a window never shown would be invisible in both cases.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.action(kCmdQuit)->trigger();  // the menu's quit goes through the same request
        // Exactly one question is asked. The recorded text joins the window title and the question
        // with '|', and the trailing space is part of the stored text.
        QCOMPARE(boxes.asked.size(), size_t(1));
        QCOMPARE(boxes.asked[0], std::string("Kestrin| プログラムを終了していいですか？ "));
        // The window stays visible exactly when the reply was cancel.
        QCOMPARE(window.isVisible(), !answer);
    }

    // Messages are posted from two plain std::threads and must be delivered later, through the
    // event loop of the thread that owns the receiver (this test's thread).
    void adapterKeepsOrderAcrossThreads() {
        std::vector<uint32_t> received;
        NotifyReceiver receiver([&](uint32_t message) { received.push_back(message); });
        QelWindowAdapter adapter(&receiver);
        // The second thread adds 100000 to its numbers. Its range (100000 to 104999) cannot meet
        // the first thread's range (0 to 4999), so each received value tells which thread sent it.
        constexpr uint32_t kPerThread = 5000;
        // Two library-like threads; each one's messages must arrive in its own order.
        std::thread first([&] {
            for (uint32_t i = 0; i < kPerThread; ++i) adapter.PostMessage(i);
        });
        std::thread second([&] {
            for (uint32_t i = 0; i < kPerThread; ++i) adapter.PostMessage(100000 + i);
        });
        first.join();
        second.join();
        // Both threads have joined and no event has been processed yet, so an empty vector shows
        // the callback did not run during PostMessage.
        QVERIFY(received.empty());  // nothing runs on the posting threads
        // QTRY_COMPARE keeps processing events until all 10000 messages have arrived or its
        // timeout ends.
        QTRY_COMPARE(received.size(), size_t(2 * kPerThread));
        // The two streams may interleave in any way, but within each stream every value must be
        // the one after the last; for example, after 100002 the next value from the second stream
        // must be 100003.
        uint32_t nextFirst = 0, nextSecond = 100000;
        for (uint32_t message : received) {
            uint32_t& next = message >= 100000 ? nextSecond : nextFirst;
            QCOMPARE(message, next);
            ++next;
        }
        // After Detach, a posted message must never reach the callback, even when pending events
        // are flushed, so the count stays at 10000.
        adapter.Detach();
        adapter.PostMessage(7);
        QCoreApplication::processEvents();
        QCOMPARE(received.size(), size_t(2 * kPerThread));
    }

    // No writer attached: the reset's failure is shown, the window and its trace stay, the
    // writer commands go grey and Reconnect is offered; Reconnect tries again the same way.
    void startWithoutWriterOffersReconnect() {
        // Both option flags are true, so showing the window starts a session. No writer is
        // attached, so the start fails, and the 10-second waits allow for that failure to be
        // reported.
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{{}, true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(!boxes.shown.empty(), 10000);
        QVERIFY2(QString::fromStdString(boxes.shown[0]).contains("[Error Code : "),
                 boxes.shown[0].c_str());
        QVERIFY(window.isVisible());
        QVERIFY(window.action(kCmdReconnect)->isEnabled());
        QVERIFY(!window.action(kCmdEpv)->isEnabled());
        QVERIFY(!window.action(kCmdSetup)->isEnabled());
        // Each start attempt writes "Flash Open OK" once. A count of 2 after Reconnect shows that
        // the trace of the first attempt is kept and not replaced.
        QCOMPARE(window.traceText().count("Flash Open OK"), 1);
        QVERIFY(window.traceText().contains("[Error Code : "));  // the message stays readable
        QVERIFY(window.traceText().contains("choose Reconnect"));

        window.action(kCmdReconnect)->trigger();
        // The second attempt fails in the same way and shows a second message, so Reconnect stays
        // enabled.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), size_t(2), 10000);
        QVERIFY(window.action(kCmdReconnect)->isEnabled());
        QCOMPARE(window.traceText().count("Flash Open OK"), 2);
    }

    // The EPV from the toolbar against a simulated writer: the cells of every socket, the
    // picture of a failed one and the message naming it.
    void epvAgainstSimulatedWriter_data() {
        // faults are passed to SimulatedWriter as command-line arguments. cells lists the expected
        // third cell (index 2) of each of the eight sockets, and failedSocket counts from 1.
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QStringList>("cells");
        QTest::addColumn<int>("failedSocket");  // 0: none
        QTest::newRow("all OK") << QStringList{} << QStringList(8, "OK") << 0;
        QStringList third(8, "OK");
        // Index 2 is socket 3, because the cell list counts from 0 while socket numbers count from
        // 1.
        third[2] = "NG";
        QTest::newRow("socket 3 fails with 43")
            << QStringList{"--target-fault", "3:43"} << third << 3;
    }
    void epvAgainstSimulatedWriter() {
        QFETCH(QStringList, faults);
        QFETCH(QStringList, cells);
        QFETCH(int, failedSocket);
        SimulatedWriter writer(faults);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        // The writer name "t" matches the name the simulated writers use, so the window's session
        // finds this SimulatedWriter.
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        // A clean start must show no message; if one is shown, all shown texts are printed.
        QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        QVERIFY(window.action(kCmdEpv)->isEnabled());
        for (int i = 0; i < 8; ++i) QCOMPARE(window.socket(i)->picture(), SocketPicture::Normal);

        // The real toolbar button is clicked, not the action, so the toolbar's own wiring is
        // tested too. findChild depends on the object name "toolbar".
        auto* bar = window.findChild<QToolBar*>(QStringLiteral("toolbar"));
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(window.action(kCmdEpv)));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
        // The engine leaves idle as soon as the click is handled, and Blank is disabled straight
        // away; the wait for idle may take up to 30 seconds.
        QVERIFY(!window.engine().State().idle);
        QVERIFY(!window.action(kCmdBlank)->isEnabled());  // one command at a time
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 30000);

        QStringList shownCells;
        for (int i = 0; i < 8; ++i) shownCells << window.socket(i)->cell(2);
        QCOMPARE(shownCells, cells);
        // Only the failed socket gets the Failed picture; failedSocket is 1-based, so i + 1 is
        // compared, and a row with 0 expects Normal for every socket.
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(window.socket(i)->picture(),
                     i + 1 == failedSocket ? SocketPicture::Failed : SocketPicture::Normal);
        }
        if (failedSocket == 0) {
            QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
        } else {
            // One message, starting with the title and the failed unit's name ("KV 3 : "). "KV "
            // occurring once shows that only the failed socket is named.
            QCOMPARE(boxes.shown.size(), size_t(1));
            QVERIFY2(QString::fromStdString(boxes.shown[0]).startsWith("Kestrin|KV 3 : "),
                     boxes.shown[0].c_str());
            QCOMPARE(QString::fromStdString(boxes.shown[0]).count("KV "), 1);
        }
        // The trace keeps the command line and an elapsed time in msec.
        QVERIFY(window.action(kCmdEpv)->isEnabled());  // ready for the next target
        QVERIFY(window.traceText().contains(">>COMMAND: AutoProcedure(Epv)"));
        QVERIFY(window.traceText().contains(" msec"));
    }

    // A failed start against a simulated writer: a read fault of its storage deletes the
    // default setting once and starts again; when that does not help, or the storage is broken,
    // the session ends with the hardware message; a faulty socket unit keeps the commands off.
    void startFailuresAgainstSimulatedWriter_data() {
        // messages is the exact list of texts shown, in order. The three flags give the engine
        // state expected once it is idle again.
        QTest::addColumn<QStringList>("faults");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("linkLost");
        QTest::addColumn<bool>("updateRequired");
        // The simulated refusal comes before the writer names its default slot, so the deletion
        // finds no slot and the started session is ready again.
        QTest::addColumn<bool>("ready");
        // Both expected texts carry the title prefix and the trailing spaces exactly as shown.
        const QString removed = QStringLiteral(
            "Kestrin|A reading error happened in NANDFlash  \nDefault SET file is removed ");
        const QString broken = QStringLiteral(
            "Kestrin|A reading error happened in NANDFlash  \nHardware broke down  ");
        // "read fault once" expects one deletion message and a ready session; "read fault stays"
        // expects the deletion and then the hardware message, with the link lost; "storage broken"
        // expects only the hardware message.
        QTest::newRow("read fault once") << QStringList{"--writer-error", "0x01:34:0:1"}
                                         << QStringList{removed} << false << false << true;
        QTest::newRow("read fault stays") << QStringList{"--writer-error", "0x01:35"}
                                          << QStringList{removed, broken} << true << false << false;
        QTest::newRow("storage broken") << QStringList{"--writer-error", "0x01:255"}
                                        << QStringList{broken} << true << false << false;
        // The expected text is built from the messages library call with the title prefix added.
        // In this row the link stays up and updateRequired is set.
        QTest::newRow("faulty socket unit")
            << QStringList{"--socket-fault", "3"}
            << QStringList{QStringLiteral("Kestrin|") +
                           QString::fromUtf8(qel::messages::WriterErrorText(15, true, "Kestrin"))}
            << false << true << false;
    }
    void startFailuresAgainstSimulatedWriter() {
        QFETCH(QStringList, faults);
        QFETCH(QStringList, messages);
        QFETCH(bool, linkLost);
        QFETCH(bool, updateRequired);
        QFETCH(bool, ready);
        SimulatedWriter writer(faults);
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        // The test first waits for at least the expected number of messages, then for idle, then
        // 300 ms more, so that a late extra message would make the exact list comparison fail.
        QTRY_VERIFY_WITH_TIMEOUT(boxes.shown.size() >= size_t(messages.size()), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 15000);
        QTest::qWait(300);  // nothing further may follow
        QStringList shown;
        for (const std::string& line : boxes.shown) shown << QString::fromStdString(line);
        QCOMPARE(shown, messages);
        QCOMPARE(window.engine().State().linkLost, linkLost);
        QCOMPARE(window.engine().State().updateRequired, updateRequired);
        QCOMPARE(window.engine().State().deviceReady, ready);
    }

    // The link drops under a running session: the next command ends with the link message, the
    // window and its trace stay, the writer commands go grey; Reconnect on the returned writer
    // starts the session again and the EPV works.
    void droppedLinkThenReconnect() {
        // A writer started with no faults. Stop() then removes it after the session is ready and
        // idle, so the link drops under a running session.
        SimulatedWriter writer({});
        QVERIFY(writer.Ready());
        ScriptedBoxes boxes;
        MainWindow window(kGangShell, Language::English, WindowOptions{"t", true, true}, &boxes);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        writer.Stop();

        // Blank is the next command after the drop. It must end with linkLost set and exactly one
        // message shown.
        window.action(kCmdBlank)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().linkLost, 20000);
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(window.isVisible());
        QVERIFY(window.action(kCmdReconnect)->isEnabled());
        // Setup, download and the transfer commands are all disabled once the link is lost. About
        // stays enabled.
        for (int id : {int(kCmdBlank), int(kCmdEpv), int(kCmdSetup), int(kCmdHexDownload)}) {
            QVERIFY2(!window.action(id)->isEnabled(), qPrintable(window.action(id)->text()));
        }
        QVERIFY(window.action(kCmdAbout)->isEnabled());
        QVERIFY2(window.traceText().contains("choose Reconnect"), qPrintable(window.traceText()));

        // After Restart and Reconnect, the session becomes ready again and Reconnect is disabled
        // while the link is up.
        writer.Restart();
        QVERIFY(writer.Ready());
        window.action(kCmdReconnect)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().deviceReady, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
        QVERIFY(!window.action(kCmdReconnect)->isEnabled());
        window.action(kCmdEpv)->trigger();
        // socket(7) is the eighth and last socket, whose third cell shows OK when this EPV ends.
        // The count of shown messages is still 1, so the new start and the EPV showed nothing
        // further.
        QTRY_VERIFY_WITH_TIMEOUT(window.socket(7)->cell(2) == "OK", 30000);
        QCOMPARE(boxes.shown.size(), size_t(1));
    }

    // The single window has no engine. Log history is enabled by hand here so that triggering it
    // reaches the handler, which must show one message under the window's title.
    void commandsWithoutEngineSayNotAvailable() {
        ScriptedBoxes boxes;
        MainWindow window(kSingleShell, Language::Japanese, WindowOptions{{}, false, false},
                          &boxes);
        window.action(kCmdLogHistory)->setEnabled(true);
        window.action(kCmdLogHistory)->trigger();
        QCOMPARE(boxes.shown.size(), size_t(1));
        QVERIFY(QString::fromStdString(boxes.shown[0]).startsWith("Dovelin|"));
    }

    void socketPictures() {
        SocketCell cell(1, SocketCell::kCells);
        const SocketPicture pictures[] = {SocketPicture::Normal, SocketPicture::Failed,
                                          SocketPicture::Absent, SocketPicture::Empty};
        for (SocketPicture picture : pictures) {
            cell.setPicture(picture);
            QCOMPARE(cell.picture(), picture);
            // PicturePath may return null for a picture that has no image. When a path is given,
            // the icon must produce a non-null 28 by 95 pixmap, and the path is printed on
            // failure.
            if (const char* path = PicturePath(picture)) {
                QVERIFY2(!QIcon(QString::fromLatin1(path)).pixmap(28, 95).isNull(), path);
            }
        }
        cell.setCell(2, "OK");
        QCOMPARE(cell.cell(2), QString("OK"));
        cell.setCell(3, "beyond");  // no fourth cell: ignored
        QCOMPARE(cell.cell(3), QString());
    }

    // Commas are placed every three digits from the right. 4294967295 is the largest 32-bit
    // unsigned value, so the whole uint range is covered, and 999 shows that three digits get no
    // comma.
    void numberTexts_data() {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("3 digits") << 999u << "999";
        QTest::newRow("4 digits") << 1000u << "1,000";
        QTest::newRow("5 digits") << 20000u << "20,000";
        QTest::newRow("6 digits") << 153600u << "153,600";
        QTest::newRow("7 digits") << 5000000u << "5,000,000";
        QTest::newRow("8 digits") << 20000000u << "20,000,000";
        QTest::newRow("10 digits") << 4294967295u << "4,294,967,295";
    }
    void numberTexts() {
        QFETCH(uint, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(qel::commands::WithThousandsCommas(value)), text);
    }

    // The set-up panel of each sample setting, against the samples' own description.
    void panelOfSampleSettings_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("prm");
        QTest::addColumn<bool>("gang");
        QTest::addColumn<QStringList>("expected");  // first row, device, method, speed, mode
        QTest::addColumn<QString>("oscillator");    // how the clock text starts
        QTest::newRow("family1") << "family1.set"
                                 << "family1.prs" << true
                                 << QStringList{"1", "QF1-016A", "UART", "153,600 bps", "Chip"}
                                 << "5,000,000 * 2.0";
        QTest::newRow("family2") << "family2.set"
                                 << "family2.prs" << true
                                 << QStringList{"1", "QF2-128B", "UART", "86,400 bps",
                                                "Block 00000 - 0FFFF"}
                                 << "6,000,000 * ";
        QTest::newRow("family3") << "family3.set"
                                 << "family3.prs" << true
                                 << QStringList{"1", "QF3-064C", "UART", "300,000 bps", "Chip"}
                                 << "Internal";
        QTest::newRow("family1 single")
            << "family1-single.set"
            << "family1.prs" << false
            << QStringList{"5V", "QF1-060A", "UART", "115,200 bps", "Block 00000 - 0EFFF"}
            << "5,000,000 * 2.0";
    }
    void panelOfSampleSettings() {
        QFETCH(QString, setting);
        QFETCH(QString, prm);
        QFETCH(bool, gang);
        QFETCH(QStringList, expected);
        QFETCH(QString, oscillator);
        const QString samples = QStringLiteral(QEL_SOURCE_DIR) + "/samples/";
        QFile settingFile(samples + setting), prmFile(samples + prm);
        // The sample files are read from QEL_SOURCE_DIR/samples. Checking their sizes before the
        // memcpy calls keeps each copy within the file's bytes and the session's image.
        QVERIFY(settingFile.open(QIODevice::ReadOnly) && prmFile.open(QIODevice::ReadOnly));
        const QByteArray settingBytes = settingFile.readAll(), prmBytes = prmFile.readAll();
        QCOMPARE(settingBytes.size(), int(QelFILE_IMAGE_SIZE));
        QVERIFY(prmBytes.size() <= int(QelPRM_IMAGE_AREA));
        auto session = std::make_unique<SessionBlock>();
        std::memcpy(session->SettingImage, settingBytes.constData(), QelFILE_IMAGE_SIZE);
        std::memcpy(session->Parameters.Image, prmBytes.constData(), size_t(prmBytes.size()));
        session->Parameters.ImageLength = uint32_t(prmBytes.size());
        // A default setting in slot 1 is marked present, which is what the gang rows show as "1".
        session->DefaultSetNumber = 1;
        session->DefaultSetPresent = 1;
        const PanelTexts texts = PanelFrom(*session, Language::English, gang);
        // method and speed are optionals. "?" stands for nullopt, so a missing value cannot be
        // mistaken for an empty one.
        const QStringList shown{
            QString::fromStdString(texts.setNumber), QString::fromStdString(texts.device),
            QString::fromStdString(texts.method.value_or("?")),
            QString::fromStdString(texts.speed.value_or("?")), QString::fromStdString(texts.mode)};
        QCOMPARE(shown, expected);
        // Only the start of the oscillator text is fixed; what follows is not checked. For
        // example, "6,000,000 * " leaves the multiplier open.
        QVERIFY2(QString::fromStdString(texts.oscillator).startsWith(oscillator),
                 texts.oscillator.c_str());
        QVERIFY(!texts.oscillator.empty());
        QVERIFY(!texts.settingFile.empty() && !texts.parameterFile.empty());

        // Without a default setting only the slot number (gang) stays.
        session->DefaultSetPresent = 0;
        const PanelTexts empty = PanelFrom(*session, Language::English, gang);
        QVERIFY(empty.device.empty() && empty.mode.empty() && empty.settingFile.empty());
        // Method and speed are cleared too, not kept from the setting shown before.
        QCOMPARE(empty.method, std::optional<std::string>(std::string()));
        QCOMPARE(empty.speed, std::optional<std::string>(std::string()));
    }

    // The internal-oscillator rule reads the session's parameter image, not the copy of its
    // family bytes inside the setting image: the two disagree after a damaged transfer.
    void oscillatorFollowsParameterImage_data() {
        QTest::addColumn<int>("prmFamily");
        QTest::addColumn<int>("prmSubKind");
        QTest::addColumn<int>("copyFamily");
        QTest::addColumn<int>("copySubKind");
        QTest::addColumn<bool>("internal");
        QTest::newRow("both internal") << 3 << 1 << 3 << 1 << true;
        // The rows show that only family 3 with sub-kind 1 in the parameter image gives
        // "Internal"; the setting's copy of these bytes has no effect.
        QTest::newRow("only the parameter image") << 3 << 1 << 1 << 4 << true;
        QTest::newRow("only the setting's copy") << 1 << 4 << 3 << 1 << false;
        QTest::newRow("same family, other kind") << 3 << 2 << 3 << 2 << false;
    }
    void oscillatorFollowsParameterImage() {
        QFETCH(int, prmFamily);
        QFETCH(int, prmSubKind);
        QFETCH(int, copyFamily);
        QFETCH(int, copySubKind);
        QFETCH(bool, internal);
        auto session = std::make_unique<SessionBlock>();
        session->DefaultSetPresent = 1;
        // The full image length is set so that the family and sub-kind offsets lie inside the
        // parameter image.
        session->Parameters.ImageLength = QelPRM_IMAGE_AREA;
        session->Parameters.Image[qel::setup::prm::kFamily] = uint8_t(prmFamily);
        session->Parameters.Image[qel::setup::prm::kSubKind] = uint8_t(prmSubKind);
        session->SettingImage[qel::setup::set::kFamily] = uint8_t(copyFamily);
        session->SettingImage[qel::setup::set::kSubKind] = uint8_t(copySubKind);
        session->SettingImage[qel::setup::set::kClockSource] = 1;
        const std::string shown = PanelFrom(*session, Language::English, true).oscillator;
        QCOMPARE(shown == "Internal", internal);
        // When the clock is not internal, the text starts with "0 * 1.0", that is, a zero
        // frequency and a factor of 1.0.
        if (!internal) QVERIFY2(shown.rfind("0 * 1.0", 0) == 0, shown.c_str());
    }

    // A 14-character stamp, year first through to seconds. English shows day/month/year and
    // Japanese year/month/day; any stamp that is not all digits gives empty text in both.
    void stampTexts_data() {
        QTest::addColumn<QByteArray>("stamp");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("japanese");
        QTest::newRow("date") << QByteArray("20261212235729") << "12/12/2026 23:57:29"
                              << "2026/12/12 23:57:29";
        QTest::newRow("empty") << QByteArray(14, '\0') << ""
                               << "";
        QTest::newRow("not digits") << QByteArray("2026-12-12 23:") << ""
                                    << "";
    }
    void stampTexts() {
        QFETCH(QByteArray, stamp);
        QFETCH(QString, english);
        QFETCH(QString, japanese);
        auto session = std::make_unique<SessionBlock>();
        std::memcpy(session->ImageTimestamp, stamp.constData(), sizeof session->ImageTimestamp);
        QCOMPARE(QString::fromStdString(PanelFrom(*session, Language::English, true).hexStamp),
                 english);
        QCOMPARE(QString::fromStdString(PanelFrom(*session, Language::Japanese, true).hexStamp),
                 japanese);
    }

    // Three known bytes give their texts; any other byte, such as 0x07, gives an empty string
    // instead of a guess.
    void supplyVoltageTexts() {
        QCOMPARE(SupplyVoltageText(0x50), std::string("5V"));
        QCOMPARE(SupplyVoltageText(0x33), std::string("3.3V"));
        QCOMPARE(SupplyVoltageText(0x00), std::string("ﾀｰｹﾞｯﾄ電圧"));
        QCOMPARE(SupplyVoltageText(0x07), std::string());  // unknown byte: shown empty
    }

    // Unit versions as MAJOR * 256 + MINOR; the session holds them as bytes, major first.
    void unitVersionChecks_data() {
        using qel::commands::SocketVersionCheck;
        QTest::addColumn<QList<int>>("versions");  // -1: no unit
        QTest::addColumn<int>("result");
        QTest::newRow("two equal, recent")
            << QList<int>{0x0203, 0x0203} << int(SocketVersionCheck::kOk);
        QTest::newRow("two differ")
            << QList<int>{0x0203, 0x0204} << int(SocketVersionCheck::kDiffering);
        QTest::newRow("one old") << QList<int>{0x0201} << int(SocketVersionCheck::kOld);
        QTest::newRow("oldest accepted") << QList<int>{0x0202} << int(SocketVersionCheck::kOk);
        QTest::newRow("gaps ignored")
            << QList<int>{-1, 0x0205, -1, 0x0205} << int(SocketVersionCheck::kOk);
        QTest::newRow("no unit") << QList<int>{-1, -1} << int(SocketVersionCheck::kOk);
        QTest::newRow("differ wins over old")
            << QList<int>{0x0201, 0x0203} << int(SocketVersionCheck::kDiffering);
    }
    // Every socket slot starts as 0xFF bytes, the value left wherever a row has -1. The writer
    // version is fixed at 0x0102 in every row.
    void unitVersionChecks() {
        QFETCH(QList<int>, versions);
        QFETCH(int, result);
        auto session = std::make_unique<SessionBlock>();
        std::memset(session->SocketVersions, 0xFF, sizeof session->SocketVersions);
        session->StartInfoValue = 0x0102;
        for (qsizetype i = 0; i < versions.size(); ++i) {
            if (versions[i] < 0) continue;
            // The high byte is stored first; for example, 0x0203 becomes {0x02, 0x03}.
            const uint8_t bytes[2] = {uint8_t(versions[i] >> 8), uint8_t(versions[i])};
            std::memcpy(&session->SocketVersions[i], bytes, 2);
        }
        const auto check = qel::commands::CheckGangVersions(*session);
        QCOMPARE(int(check.sockets), result);
        // An update is required for every result except kOk. In the rows, 0x0202 is the oldest
        // version accepted, and differing versions are reported ahead of an old one.
        QCOMPARE(check.UpdateRequired(), result != int(qel::commands::SocketVersionCheck::kOk));
    }

    // The gang rule treats only versions below 0x0102 as old, while the single rule requires
    // 0x0203. For example, 0x0202 is old for the single writer but not for the gang writer.
    void writerVersionChecks() {
        auto session = std::make_unique<SessionBlock>();
        std::memset(session->SocketVersions, 0xFF, sizeof session->SocketVersions);
        const struct {
            uint16_t version;
            bool gangOld, singleOld;
        } cases[] = {{0x0101, true, true},
                     {0x0102, false, true},
                     {0x0202, false, true},
                     {0x0203, false, false}};
        for (const auto& c : cases) {
            session->StartInfoValue = c.version;
            QCOMPARE(qel::commands::CheckGangVersions(*session).writerFirmwareOld, c.gangOld);
            QCOMPARE(qel::commands::SingleWriterFirmwareOld(*session), c.singleOld);
        }
    }

    // The library number is split as hundreds and then two digits, so 115 gives V1.15. The writer
    // label shows major.minor from the two bytes and the build number padded to four digits.
    void versionTexts() {
        QCOMPARE(LibraryVersionText(115), std::string("V1.15"));
        QCOMPARE(LibraryVersionText(140), std::string("V1.40"));
        auto session = std::make_unique<SessionBlock>();
        session->StartInfoValue = 0x0102;
        session->BuildNumber = 7;
        QCOMPARE(qel::commands::WriterVersionLabel(*session), std::string("V1.02(Build0007)"));
        // The third field gives the build text, padded to four digits in parentheses; the first
        // two give "Ver major.minor" with the minor shown as two digits.
        const SocketVersion version{2, 3, 12};
        QCOMPARE(SocketVersionText(version), std::string("Ver 2.03"));
        QCOMPARE(SocketBuildText(version), std::string("(0012)"));
    }
};

// QTEST_MAIN creates the application object and runs every ShellTests slot. The .moc include is
// needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(ShellTests)
#include "shell_tests.moc"

// Several writers of the program's kind attached: the choice at start (by serial number and
// description, asked only when there is a choice, --writer wins), the chosen serial in the title,
// and two windows driving two writer-sim daemons side by side.
#include "writer_choice.h"

#include <QDialogButtonBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "command_table.h"
#include "main_window.h"
#include "session_engine.h"
#include "shell_support.h"
#include "shell_variant.h"
#include "socket_cell.h"
#include "writer_choice_dialog.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

// Writer-sim daemons in one writer directory, each seeded with the sample files.
class WriterFarm {
  public:
    WriterFarm() {
        writers_ = dir_.path() + "/writers";
        QDir().mkpath(writers_);
        qputenv("QEL_WRITER_DIR", writers_.toUtf8());
    }
    ~WriterFarm() {
        for (auto& daemon : daemons_) {
            daemon->terminate();
            daemon->waitForFinished(5000);
        }
        qputenv("QEL_WRITER_DIR", previous_);
    }
    // A writer NAME with serial SERIAL of the gang (or single) kind; true once it listens.
    bool Add(const QString& name, const QString& serial, bool gang = true) {
        const QString state = dir_.path() + "/state-" + name;
        QProcess seed;
        seed.start(QEL_WRITER_SIM, QStringList{"seed", "--state", state} + SampleSeed(gang));
        if (!seed.waitForFinished(20000) || seed.exitCode() != 0) return false;
        auto daemon = std::make_unique<QProcess>();
        daemon->start(QEL_WRITER_SIM, {"--variant", gang ? "gang" : "single", "--name", name,
                                       "--serial", serial, "--state", state, "--speed", "50"});
        daemons_.push_back(std::move(daemon));
        for (int i = 0; i < 200; ++i) {
            if (QFileInfo::exists(writers_ + "/" + name + ".sock")) return true;
            QTest::qWait(25);
        }
        return false;
    }

  private:
    QByteArray previous_ = qgetenv("QEL_WRITER_DIR");
    QTemporaryDir dir_;
    QString writers_;
    std::vector<std::unique_ptr<QProcess>> daemons_;
};

struct AskCount {
    int asked = 0;
    std::optional<size_t> answer;
    AskWriter Asker() {
        return [this](const std::vector<AttachedWriter>&) {
            ++asked;
            return answer;
        };
    }
};

}  // namespace

class WriterChoiceTest : public QObject {
    Q_OBJECT
  private slots:
    // The listing names this kind's writers only, with their serial numbers and descriptions;
    // the question comes only when there is a choice.
    void choiceAtStart() {
        WriterFarm farm;
        QVERIFY(farm.Add("a", "GANGA001"));
        {
            AskCount ask;
            const auto pick = PickWriter(DrivenWriters(), {}, ask.Asker());
            QVERIFY(pick);
            QCOMPARE(ask.asked, 0);  // one writer: no question, no name needed
            QVERIFY(pick->name.empty() && pick->title.empty());
        }
        QVERIFY(farm.Add("b", "GANGB002"));
        QVERIFY(farm.Add("s", "SINGLE03", false));  // the other kind's writer is not offered
        const std::vector<AttachedWriter> writers = DrivenWriters();
        QCOMPARE(writers.size(), size_t(2));
        QCOMPARE(writers[0].serial, std::string("GANGA001"));
        QCOMPARE(writers[1].serial, std::string("GANGB002"));
        QCOMPARE(writers[1].name, std::string("b"));
        QCOMPARE(writers[1].description, std::string("Application Kestrin-01"));

        AskCount ask;
        ask.answer = 1;
        auto pick = PickWriter(writers, {}, ask.Asker());
        QCOMPARE(ask.asked, 1);
        QVERIFY(pick);
        QCOMPARE(pick->name, std::string("b"));
        QCOMPARE(pick->title, std::string("GANGB002"));

        ask.answer.reset();  // cancelled: no window
        QVERIFY(!PickWriter(writers, {}, ask.Asker()));

        // --writer wins, by name or serial, and the title shows the serial.
        for (const std::string named : {"a", "GANGA001"}) {
            AskCount none;
            pick = PickWriter(writers, named, none.Asker());
            QCOMPARE(none.asked, 0);
            QVERIFY(pick);
            QCOMPARE(pick->name, named);
            QCOMPARE(pick->title, std::string("GANGA001"));
        }
    }

    // The listing asks every writer's socket whether it is alive; the window opens the chosen
    // writer right after, and must not find it still busy with that question.
    void listThenOpen() {
        WriterFarm farm;
        QVERIFY(farm.Add("a", "GANGA001"));
        QVERIFY(farm.Add("b", "GANGB002"));
        for (int round = 0; round < 5; ++round) {
            AskCount ask;
            ask.answer = size_t(round % 2);
            const auto pick = PickWriter(DrivenWriters(), {}, ask.Asker());
            QVERIFY(pick);
            ScriptedBoxes boxes;
            MainWindow window(kGangShell, Language::English,
                              WindowOptions{pick->name, false, true, pick->title}, &boxes);
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(
                window.engine().State().deviceReady || window.engine().State().linkLost, 15000);
            QVERIFY2(boxes.shown.empty(), Joined(boxes.shown).c_str());
            QVERIFY(window.engine().State().deviceReady);
            QTRY_VERIFY_WITH_TIMEOUT(window.engine().State().idle, 5000);
            window.engine().Close();
        }
    }

    // The dialog lists serial and description per writer, starts on the first one and returns
    // the row the operator picks; a writer without serial number cannot be picked.
    void dialogRows() {
        const std::vector<AttachedWriter> writers = {
            {"", "", "Application Kestrin-01"},
            {"a", "GANGA001", "Application Kestrin-01"},
            {"b", "GANGB002", "Application Kestrin-01 line 2"},
        };
        WriterChoiceDialog dialog(kGangShell, Language::Japanese, writers);
        auto* list = dialog.findChild<QTreeWidget*>(QStringLiteral("writerList"));
        QVERIFY(list);
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("GANGA001"));
        QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("Application Kestrin-01 line 2"));
        QVERIFY(!(list->topLevelItem(0)->flags() & Qt::ItemIsEnabled));
        QCOMPARE(dialog.chosen(), std::optional<size_t>(1));
        list->setCurrentItem(list->topLevelItem(2));
        QCOMPARE(dialog.chosen(), std::optional<size_t>(2));
        QVERIFY(dialog.windowTitle().startsWith("Kestrin - "));

        // Nothing that can be opened: OK is off.
        WriterChoiceDialog none(kGangShell, Language::English, {writers[0], writers[0]});
        auto* buttons = none.findChild<QDialogButtonBox*>(QStringLiteral("buttons"));
        QVERIFY(!buttons->button(QDialogButtonBox::Ok)->isEnabled());
        QCOMPARE(none.chosen(), std::optional<size_t>());
    }

    // Two windows, two writers: each window's EPV runs on its own writer at the same time, and
    // each title names its writer.
    void twoWritersSideBySide() {
        WriterFarm farm;
        QVERIFY(farm.Add("a", "GANGA001"));
        QVERIFY(farm.Add("b", "GANGB002"));
        ScriptedBoxes boxesA, boxesB;
        MainWindow first(kGangShell, Language::English, WindowOptions{"a", true, true, "GANGA001"},
                         &boxesA);
        MainWindow second(kGangShell, Language::English, WindowOptions{"b", true, true, "GANGB002"},
                          &boxesB);
        QCOMPARE(first.windowTitle(), QStringLiteral("Kestrin - GANGA001"));
        QCOMPARE(second.windowTitle(), QStringLiteral("Kestrin - GANGB002"));
        first.show();
        second.show();
        for (MainWindow* window : {&first, &second}) {
            QTRY_VERIFY_WITH_TIMEOUT(window->engine().State().deviceReady, 15000);
            QTRY_VERIFY_WITH_TIMEOUT(window->engine().State().idle, 5000);
        }
        QTest::qWait(100);
        first.action(kCmdEpv)->trigger();
        second.action(kCmdEpv)->trigger();
        QVERIFY(!first.engine().State().idle && !second.engine().State().idle);
        for (MainWindow* window : {&first, &second}) {
            QTRY_VERIFY_WITH_TIMEOUT(window->engine().State().idle, 30000);
            for (int i = 0; i < 8; ++i) QCOMPARE(window->socket(i)->cell(2), QStringLiteral("OK"));
            QVERIFY(window->traceText().contains(">>COMMAND: AutoProcedure(Epv)"));
        }
        QVERIFY2(boxesA.shown.empty(), Joined(boxesA.shown).c_str());
        QVERIFY2(boxesB.shown.empty(), Joined(boxesB.shown).c_str());

        // A third window on a writer already driven is refused, and says so.
        ScriptedBoxes boxesC;
        MainWindow third(kGangShell, Language::English, WindowOptions{"a", true, true, "GANGA001"},
                         &boxesC);
        third.show();
        QTRY_VERIFY_WITH_TIMEOUT(!boxesC.shown.empty(), 15000);
        QVERIFY(third.engine().State().linkLost);
        QVERIFY(first.engine().State().idle && !first.engine().State().linkLost);
    }
};

QTEST_MAIN(WriterChoiceTest)
#include "writer_choice_test.moc"

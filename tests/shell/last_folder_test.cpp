// Every file chooser of the window opens in the folder the operator last chose a file in during
// this run: the program file, the open and save dialogs of the file commands, the stored-setting
// list's save and the log history's save share one folder. None shows its texts cut off.
#include "last_folder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <functional>

#include "log_history_dialog.h"
#include "program_file_dialog.h"
#include "qt_file_dialogs.h"
#include "shell_support.h"
#include "stored_set_dialog.h"

using namespace qelshell;
using namespace qelshell::testing;

namespace {

QString Canonical(const QString& folder) {
    return QFileInfo(folder).canonicalFilePath();
}

struct Seen {
    QString folder;  // where the chooser opened
    QString cut;     // what it showed cut off; empty when all could be read
};

// The places' names and the size, kind and date column headings (and entries, once listed) that
// do not fit their room.
QString CutTexts(QFileDialog& chooser) {
    QString cut;
    if (auto* places = chooser.findChild<QListView*>(QStringLiteral("sidebar"))) {
        if (places->viewport()->width() < places->sizeHintForColumn(0)) cut += "places ";
    }
    if (auto* files = chooser.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (int column = 1; column < 4; ++column) {
            const int needed =
                std::max(files->header()->sectionSizeHint(column),
                         static_cast<QAbstractItemView*>(files)->sizeHintForColumn(column));
            if (files->header()->sectionSize(column) < needed)
                cut += QStringLiteral("column%1 ").arg(column);
        }
    }
    return cut;
}

// When the next file chooser is up: notes the folder it opened in and what it shows cut off,
// then chooses `file` in it as the operator would (or cancels when `file` is empty).
void AnswerNextChooser(QString file, Seen* seen, int triesLeft = 300) {
    QTimer::singleShot(10, [file, seen, triesLeft] {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) {
            if (triesLeft > 0) AnswerNextChooser(file, seen, triesLeft - 1);
            return;
        }
        seen->folder = Canonical(chooser->directory().absolutePath());
        seen->cut = CutTexts(*chooser);
        if (file.isEmpty()) {
            chooser->reject();
            return;
        }
        // Typed as a whole path: the name box takes it whatever folder the list shows.
        chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(file);
        static_cast<QDialog*>(chooser)->accept();     // QFileDialog's own, as its button calls it
        if (chooser->isVisible()) chooser->reject();  // refused: fail below instead of hanging
    });
}

struct Step {
    const char* chooser;
    QString choose;  // relative to the test's folder; empty: the operator cancels
    QString expectOpenedIn;
};

}  // namespace

class LastFolderTest : public QObject {
    Q_OBJECT
  private slots:
    void everyChooserOpensWhereTheLastChoiceWasMade() {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const char* folder : {"start", "images", "params", "sets", "logs", "out"})
            QVERIFY(QDir(root.path()).mkpath(QLatin1String(folder)));
        QFile image(root.filePath(QStringLiteral("images/app.hex")));
        QVERIFY(image.open(QIODevice::WriteOnly));
        image.close();
        const QString before = QDir::currentPath();
        QDir::setCurrent(root.filePath(QStringLiteral("start")));

        ScriptedBoxes boxes;
        QtFileDialogs files(nullptr, Language::English, boxes, "Kestrin");
        qel::commands::LogHistory log;
        log.operation = "EPV";
        log.okCount = 3;
        log.ngCount = 1;
        log.rows = {{1, 43}};
        const std::map<std::string, std::function<std::optional<QString>()>> choosers{
            {"program file",
             [] {
                 ProgramFileDialog dialog(
                     std::vector<FileFilter>{{"Hex files(*.hex;*.s)", {"*.hex", "*.s"}}});
                 if (dialog.exec() != QDialog::Accepted) return std::optional<QString>();
                 return std::optional<QString>(dialog.selectedFiles().value(0));
             }},
            {"open",
             [&files] {
                 const auto path = files.OpenFile({"Parameter files(*.prs)", "*.prs", ""});
                 if (!path) return std::optional<QString>();
                 return std::optional<QString>(QString::fromStdString(*path));
             }},
            {"save",
             [&files] {
                 const auto path = files.SaveFile({"S-record files(*.s)", "*.s", "s"});
                 if (!path) return std::optional<QString>();
                 return std::optional<QString>(QString::fromStdString(*path));
             }},
            {"stored-setting fetch",
             [&boxes] {
                 StoredSetInputs inputs;
                 inputs.mode = StoredSetMode::Fetch;
                 inputs.rows[2] = {"LINE-C", "QF1 SAMPLE"};
                 StoredSetDialog dialog(inputs, Language::English, boxes);
                 QTreeWidget* list = dialog.slotList();
                 emit list->itemDoubleClicked(list->topLevelItem(2), 0);
                 if (dialog.result().fetchPath.empty()) return std::optional<QString>();
                 return std::optional<QString>(QString::fromStdString(dialog.result().fetchPath));
             }},
            {"log history save",
             [&boxes, &log] {
                 LogHistoryDialog dialog(log, Language::English, boxes, "Dovelin");
                 dialog.findChild<QPushButton*>(QStringLiteral("saveButton"))->click();
                 return std::optional<QString>();  // the saved file is checked below
             }},
        };
        const QString at = Canonical(root.path()) + QLatin1Char('/');
        const std::vector<Step> steps{
            {"program file", "images/app.hex", at + "start"},  // the first time: working dir
            {"open", "params/family1.prs", at + "images"},
            {"save", "", at + "params"},  // cancelled: the folder stays
            {"stored-setting fetch", "sets/slot3.set", at + "params"},
            {"log history save", "logs/history.txt", at + "sets"},
            {"program file", "images/app.hex", at + "logs"},
            {"save", "out/read.s", at + "images"},
            {"open", "", at + "out"},
        };
        for (const Step& step : steps) {
            Seen seen;
            AnswerNextChooser(step.choose.isEmpty() ? QString() : root.filePath(step.choose),
                              &seen);
            const std::optional<QString> chosen = choosers.at(step.chooser)();
            const QByteArray what = QByteArray(step.chooser) + " choosing " + step.choose.toUtf8();
            QVERIFY2(seen.folder == step.expectOpenedIn,
                     (what + ": opened in " + seen.folder.toUtf8()).constData());
            QVERIFY2(seen.cut.isEmpty(), (what + ": cut off " + seen.cut.toUtf8()).constData());
            if (chosen) QCOMPARE(Canonical(*chosen), Canonical(root.filePath(step.choose)));
        }
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("logs/history.txt"))).size() > 0);
        QDir::setCurrent(before);
    }

    // A remembered folder removed since opens the working directory instead of an empty view.
    void aRemovedFolderFallsBackToTheWorkingDirectory() {
        auto gone = std::make_unique<QTemporaryDir>();
        RememberFolderOf(gone->filePath(QStringLiteral("app.hex")));
        QCOMPARE(Canonical(LastFolder()), Canonical(gone->path()));
        gone.reset();
        ProgramFileDialog dialog(std::vector<FileFilter>{{"All files(*.*)", {"*"}}});
        QCOMPARE(Canonical(dialog.directory().absolutePath()), Canonical(QDir::currentPath()));
    }
};

QTEST_MAIN(LastFolderTest)
#include "last_folder_test.moc"

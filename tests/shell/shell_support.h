// What the window tests share: message boxes answered by script (support/scripted_boxes.h), the
// menu and toolbar texts of a window, and a simulated writer daemon seeded with the sample files.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <string>
#include <vector>

#include "support/scripted_boxes.h"

namespace qelshell::testing {

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    return all;
}

inline QStringList MenuTitles(QMainWindow& window) {
    QStringList titles;
    for (QAction* action : window.menuBar()->actions()) titles << action->text();
    auto* corner = qobject_cast<QMenuBar*>(window.menuBar()->cornerWidget(Qt::TopRightCorner));
    if (corner) {
        for (QAction* action : corner->actions()) titles << action->text();
    }
    return titles;
}

inline QStringList ToolLabels(QMainWindow& window) {
    QStringList labels;
    auto* bar = window.findChild<QToolBar*>(QStringLiteral("toolbar"));
    if (!bar) return labels;
    for (QAction* action : bar->actions()) {
        if (!action->isSeparator()) labels << action->iconText();
    }
    return labels;
}

// What the sample writer's storage holds, as writer-sim seed's arguments: the sample parameter
// file, the variant's sample setting (slot 1, default) and the demo image.
inline QStringList SampleSeed(bool gang) {
    const QString source = QStringLiteral(QEL_SOURCE_DIR);
    const QString setting = gang ? "/samples/family1.set" : "/samples/family1-single.set";
    return {"--prm",
            source + "/samples/family1.prs",
            "--set",
            "1",
            source + setting,
            "--default",
            "1",
            "--image",
            "1",
            source + "/cli/demo/demo-image.hex"};
}

// A simulated writer "t" (gang or single) in its own writer directory, seeded with the sample
// files (SampleSeed); stopped when the test ends.
class SimulatedWriter {
  public:
    explicit SimulatedWriter(const QStringList& faults, bool gang = true)
        : SimulatedWriter(gang, SampleSeed(gang), faults) {}
    // A writer whose storage holds `seed` (writer-sim seed's arguments), started with `options`.
    SimulatedWriter(bool gang, const QStringList& seed, const QStringList& options) {
        const QString state = dir_.path() + "/state";
        writers_ = dir_.path() + "/writers";
        QDir().mkpath(writers_);
        QProcess seeder;
        seeder.start(QEL_WRITER_SIM, QStringList{"seed", "--state", state} + seed);
        seeded_ = seeder.waitForFinished(20000) && seeder.exitCode() == 0;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QEL_WRITER_DIR", writers_);
        daemon_.setProcessEnvironment(env);
        arguments_ = QStringList{"--variant", gang ? "gang" : "single",
                                 "--name",    "t",
                                 "--state",   state,
                                 "--speed",   "50"} +
                     options;
        daemon_.start(QEL_WRITER_SIM, arguments_);
        qputenv("QEL_WRITER_DIR", writers_.toUtf8());
    }
    // The writer goes away (cable pulled), and comes back with its storage.
    void Stop() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
        QFile::remove(writers_ + "/t.sock");  // left behind by the killed daemon
    }
    void Restart() { daemon_.start(QEL_WRITER_SIM, arguments_); }
    ~SimulatedWriter() {
        daemon_.kill();
        daemon_.waitForFinished(5000);
        qputenv("QEL_WRITER_DIR", previous_);
    }
    bool Ready() {
        if (!seeded_) return false;
        for (int i = 0; i < 200 && !QFileInfo::exists(writers_ + "/t.sock"); ++i) QTest::qWait(25);
        return QFileInfo::exists(writers_ + "/t.sock");
    }

  private:
    QByteArray previous_ = qgetenv("QEL_WRITER_DIR");
    QTemporaryDir dir_;
    QString writers_;
    QProcess daemon_;
    QStringList arguments_;
    bool seeded_ = false;
};

}  // namespace qelshell::testing

// Kestrin and Dovelin: one source, the compile definition picks the writer.
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>

#include "compiled_variant.h"
#include "main_window.h"
#include "system_language.h"

namespace {

constexpr const qelshell::ShellVariant& kVariant = qelshell::kCompiledVariant;

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kVariant.product));
    QApplication::setApplicationVersion(QString::fromLatin1(kVariant.guiVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("%1: the operator's program of the %2 writer.")
            .arg(QString::fromLatin1(kVariant.product),
                 QString::fromLatin1(kVariant.gang ? "gang" : "single")));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption writer(
        QStringLiteral("writer"),
        QStringLiteral("Use the writer NAME (USB serial number or virtual writer name) instead of "
                       "the first one found."),
        QStringLiteral("NAME"));
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Start with the trace shown."));
    parser.addOption(writer);
    parser.addOption(trace);
    parser.process(app);

    qelshell::WindowOptions options;
    options.writerName = parser.value(writer).toStdString();
    options.traceOn = parser.isSet(trace);
    qelshell::MainWindow window(kVariant, qelshell::SystemLanguage(), options);
    window.show();
    return QApplication::exec();
}

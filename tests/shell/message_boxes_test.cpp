// The window's message boxes as the operator reads them: the checksum display's columns line up,
// ordinary messages keep the usual font.
#include <commands/checksum_display.h>

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "qt_message_boxes.h"

using namespace qelshell;

namespace {

struct Shown {
    QString text;
    QFont font;
};

// Shows `text` in a box of the running program and notes how its label showed it.
Shown ShowBox(const std::string& text) {
    Shown shown;
    QTimer::singleShot(10, [&shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (label) shown = {label->text(), label->font()};
        box->accept();
    });
    QWidget window;
    QtMessageBoxes boxes(&window);
    boxes.Show(BoxIcon::Information, "Kestrin", text);
    return shown;
}

// Where the colon after the label stands on each line that has one, in pixels.
QList<int> ColonPositions(const Shown& shown) {
    const QFontMetrics metrics(shown.font);
    QList<int> positions;
    for (const QString& line : shown.text.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QStringLiteral(" : "));
        if (colon >= 0) positions << metrics.horizontalAdvance(line.left(colon));
    }
    return positions;
}

}  // namespace

class MessageBoxesTest : public QObject {
    Q_OBJECT
  private slots:
    void checksumColumnsLineUp_data() {
        QTest::addColumn<QString>("deviceChecksum");
        QTest::addColumn<bool>("within1M");
        QTest::newRow("image up to 1 MiB") << "553A" << true;
        QTest::newRow("image up to 2 MiB") << "FFFF" << false;
    }
    void checksumColumnsLineUp() {
        QFETCH(QString, deviceChecksum);
        QFETCH(bool, within1M);
        qel::commands::CrcSums sums;
        if (within1M) sums.first1M = 0x4E0994F3u;
        sums.first2M = 0x69A07483u;
        const Shown shown =
            ShowBox(qel::commands::ChecksumDisplayText(deviceChecksum.toStdString(), sums, true));
        QVERIFY(!shown.text.isEmpty());
        const QList<int> colons = ColonPositions(shown);
        QCOMPARE(colons.size(), 3);
        QCOMPARE(colons[1], colons[0]);
        QCOMPARE(colons[2], colons[0]);
    }

    // Single blanks around a colon or one padded line are no table: the usual font stays.
    void ordinaryMessagesKeepTheUsualFont() {
        for (const char* text :
             {"Please Setup Device.", "ERROR: Hardware broke down [Error Code : 8d]",
              "\nDevice Checksum       : 553A    "}) {
            const Shown shown = ShowBox(text);
            QVERIFY(!shown.text.isEmpty());
            QVERIFY2(!QFontInfo(shown.font).fixedPitch(), text);
        }
    }
};

QTEST_MAIN(MessageBoxesTest)
#include "message_boxes_test.moc"

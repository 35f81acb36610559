// Qt's own button texts follow the run's language: a Japanese run must not show "Cancel".
#include <QCoreApplication>
#include <QTest>

#include "system_language.h"

class QtTranslationsTest : public QObject {
    Q_OBJECT
  private slots:
    void standardButtonsFollowTheLanguage() {
        const QString english = QStringLiteral("Cancel");
        // Before anything is installed the lookup returns its source text, so the run starts from
        // English.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
        qelshell::InstallQtTranslations(qelshell::Language::English);
        // Installing English keeps the source text.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), english);
        qelshell::InstallQtTranslations(qelshell::Language::Japanese);
        const QString japanese = QCoreApplication::translate("QPlatformTheme", "Cancel");
        // Checked apart from the exact text, so an untranslated result fails with this message
        // before the comparison below.
        QVERIFY2(japanese != english, "Qt's Japanese translations (qt6-translations-l10n) missing");
        QCOMPARE(japanese, QStringLiteral("キャンセル"));
    }
};

QTEST_MAIN(QtTranslationsTest)
#include "qt_translations_test.moc"

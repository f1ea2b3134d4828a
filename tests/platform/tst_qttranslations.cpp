// Qt's own texts follow the interface's language when Qt's catalogue is there, and the
// client starts without it.

#include "common/testmain.h"
#include "platform/qttranslations.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

class TestQtTranslations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        // A translator left installed by one row would still answer in the next. They are looked
        // up as children of the application, so installQtTranslations() has to give them that
        // parent.
        for (auto* t : qApp->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

    void fileDialogTexts_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("emptyFolder");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("lookIn");
        // Only this row expects a catalogue to be installed; an English interface needs none,
        // since Qt's source texts are English already.
        QTest::newRow("Russian interface") << false << false << true << QStringLiteral("Перейти к:");
        QTest::newRow("English interface") << true << false << false << QStringLiteral("Look in:");
        QTest::newRow("no catalogue") << false << true << false << QStringLiteral("Look in:");
    }
    void fileDialogTexts()
    {
        QFETCH(bool, english);
        QFETCH(bool, emptyFolder);
        QFETCH(bool, installed);
        QFETCH(QString, lookIn);
        QTemporaryDir empty;
        // The empty folder stands for a system without Qt's catalogue: the call reports false and
        // the texts stay as in the source.
        QCOMPARE(installQtTranslations(*qApp, english, emptyFolder ? empty.path() : QString()), installed);
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), lookIn);
        // A second context, so that more than the file dialog is known to be translated.
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        QCOMPARE(cancel == QStringLiteral("Cancel"), !installed);
    }
};

QUIB_TEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"

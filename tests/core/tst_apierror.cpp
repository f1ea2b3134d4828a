// The service's error texts turned into user texts.

#include "common/testmain.h"
#include "core/apierror.h"
#include "core/core.h"
#include "platform/systemlog.h"

#include <QTest>

// Table-driven checks of how a raw message becomes the text a user reads, and of what goes to the
// log on the way. The rows fix the precedence between the rules, so a new rule in APIError has to
// keep the winner in each message that matches more than one.
class TestApiError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void human_data();
    void human();
    void looksHuman_data();
    void looksHuman();
    void descriptionIgnoresReason();
    void logLineIsOnePlainLine_data();
    void logLineIsOnePlainLine();
};

void TestApiError::human_data()
{
    // In this table `logged` is true in just those rows that end in the generic text: there the
    // user learns nothing specific, so the raw message is kept in the log.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("logged");

    const QString reach =
        QStringLiteral("Не получилось связаться с сервером QUIB. Проверьте интернет и попробуйте снова");
    const QString generic = QStringLiteral("Не получилось. Попробуйте ещё раз");

    QTest::newRow("prefix beats network marker") << "нет интернета: dial tcp 10.0.0.1:443"
                                                 << "Нет интернета" << false;
    QTest::newRow("capitalised prefix is a sentence") << "Нет интернета"
                                                      << "Нет интернета" << false;
    QTest::newRow("operator page") << "оператор показывает свою страницу (302)"
                                   << "Похоже, у оператора закончились деньги или трафик. Пополните счёт"
                                   << false;
    // The same "api:" start gives the connection text in the next row, so the known phrase inside
    // has to be looked for before the general rule for that prefix.
    QTest::newRow("subscription inside api text")
        << "api: нет подписки"
        << "Подписки нет. Бесплатный тариф — на главном экране" << false;
    QTest::newRow("other api text") << "api: 500 internal" << reach << false;
    QTest::newRow("status without text") << "Ошибка 502" << reach << false;
    QTest::newRow("contained anywhere") << "login: код входа истёк (12)"
                                        << "Код истёк — запросите новый" << false;
    QTest::newRow("cooldown") << "code: cooldown"
                              << "Код уже отправлен. Новый можно запросить чуть позже" << false;
    QTest::newRow("mobile") << "mobile: anything at all"
                            << "Не удалось подключиться" << false;
    // A known phrase wins over the "mobile:" prefix, while the prefix wins over a readable
    // sentence and over network markers, as the next two rows show.
    QTest::newRow("mobile after a table row")
        << "mobile: предел устройств"
        << "В подписке уже максимум устройств. Отвяжите лишнее в Настройках → Устройства" << false;
    // A Russian message that reads like a sentence is still the mobile failure.
    QTest::newRow("mobile, Russian") << "mobile: Сервер не отвечает"
                                     << "Не удалось подключиться" << false;
    QTest::newRow("mobile before network marker") << "mobile: dial tcp 10.0.0.1:443: i/o timeout"
                                                  << "Не удалось подключиться" << false;
    QTest::newRow("i/o timeout") << "read udp 1.2.3.4:53: i/o timeout" << reach << false;
    QTest::newRow("TLS handshake") << "remote error: TLS handshake failure" << reach << false;
    // The capitals keep this from matching as a network marker, and text in Latin letters does not
    // pass as a sentence for the user, so the generic text is left.
    QTest::newRow("marker is case-sensitive") << "Connection Refused" << generic << true;
    // One colon is still fine in a sentence and the text passes unchanged; the second colon in the
    // next row is what turns it away.
    QTest::newRow("sentence with one colon") << "Сервер ответил: попробуйте позже"
                                             << "Сервер ответил: попробуйте позже" << false;
    QTest::newRow("two colons") << "Сервер ответил: ещё: позже" << generic << true;
    QTest::newRow("address") << "Откройте https://example.org сейчас" << generic << true;
    // Cyrillic letters outnumber Latin ones 11 to 2 here, so the majority rule alone would let
    // this text through; it is the hex number that rules it out.
    QTest::newRow("hex") << "Сбой в модуле 0x1f" << generic << true;
    QTest::newRow("English technical") << "unexpected EOF" << generic << true;
    QTest::newRow("digits only") << "404 - 17" << generic << true;
    // Core's own fixed texts are already written for the user, so they must come through unchanged
    // and leave no line in the log.
    QTest::newRow("fixed no-answer text") << Core::noAnswerText << Core::noAnswerText << false;
    QTest::newRow("fixed admin text") << Core::adminOnlyText << Core::adminOnlyText << false;
}

void TestApiError::human()
{
    QFETCH(QString, message);
    QFETCH(QString, text);
    QFETCH(bool, logged);

    QStringList lines;
    // The observer is set around a single call, so `lines` holds just what this one message
    // caused.
    SystemLog::setObserver([&lines](const QString& line) { lines.append(line); });
    QCOMPARE(APIError::human(message), text);
    SystemLog::setObserver({});
    if (logged)
        QCOMPARE(lines, QStringList{QStringLiteral("QUIB: ошибка ядра: ") + message});
    else
        QVERIFY(lines.isEmpty());
}

void TestApiError::logLineIsOnePlainLine_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("logged"); // after the prefix

    // Each control character becomes one space and nothing is trimmed: the line feed and the
    // escape code give two spaces after "boom", and the final carriage return leaves one at the
    // end.
    QTest::newRow("line break and escape code")
        << QStringLiteral("boom\n\x1b[31mQUIB: fake line\r") << QStringLiteral("boom  [31mQUIB: fake line ");
    // The expected text has two spaces before "d" because DEL and U+0085 are replaced one by one,
    // not merged.
    QString controls = QStringLiteral("a");
    controls += QChar(0);
    controls += QStringLiteral("b\tc");
    controls += QChar(0x7f);
    controls += QChar(0x85);
    controls += u'd';
    QTest::newRow("NUL, tab, DEL and C1") << controls << QStringLiteral("a b c  d");
    QTest::newRow("direction override")
        << QString::fromUtf16(u"error \u202Egnp.exe") << QStringLiteral("error  gnp.exe");
    QTest::newRow("line separator") << QString::fromUtf16(u"x\u2028y") << QStringLiteral("x y");
    QTest::newRow("other text stays")
        << QString::fromUtf8("сбой 0x1f 🇩🇪") << QString::fromUtf8("сбой 0x1f 🇩🇪");
    // The cut counts the whole line, prefix included: 19 characters of prefix, maxLine - 20 of the
    // message and one ellipsis make exactly maxLine.
    const QString huge(1 << 20, u'x');
    QTest::newRow("a megabyte") << huge
                                << huge.left(SystemLog::maxLine - 1 -
                                             QStringLiteral("QUIB: ошибка ядра: ").size()) +
                                       QChar(0x2026);
}

void TestApiError::logLineIsOnePlainLine()
{
    QFETCH(QString, message);
    QFETCH(QString, logged);

    QStringList lines;
    SystemLog::setObserver([&lines](const QString& line) { lines.append(line); });
    // The returned text is of no interest here. A row added to this table needs a message that
    // human() logs, since exactly one line is expected.
    APIError::human(message);
    SystemLog::setObserver({});
    QCOMPARE(lines, QStringList{QStringLiteral("QUIB: ошибка ядра: ") + logged});
}

void TestApiError::looksHuman_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("human");

    // A tie is not enough: 5 Cyrillic letters of 10 fail, while 5 of 9 in the next row are more
    // than half and pass.
    QTest::newRow("5 Latin, 5 Cyrillic") << "abcde абвгд" << false;
    QTest::newRow("4 Latin, 5 Cyrillic") << "abcd абвгд" << true;
    QTest::newRow("yo counts as Cyrillic") << "ab ёЁ" << false; // 4 letters, 2 Cyrillic
    // Were these four letters counted as Cyrillic, they would beat the two Latin ones and the text
    // would pass.
    QTest::newRow("other Cyrillic letters do not count") << "ab ґєії" << false;
    QTest::newRow("200 characters") << QString(200, QChar(0x0436)) << true;
    QTest::newRow("201 characters") << QString(201, QChar(0x0436)) << false;
    // Emoji flags are one character each, though four code units.
    QTest::newRow("200 user-perceived characters")
        << QString(190, QChar(0x0436)) + QString::fromUtf8("🇩🇪").repeated(10) << true;
    QTest::newRow("no letters") << "12:30" << false;
}

void TestApiError::looksHuman()
{
    QFETCH(QString, text);
    QFETCH(bool, human);
    QCOMPARE(APIError::looksHuman(text), human);
}

void TestApiError::descriptionIgnoresReason()
{
    // The message alone would give this same text, so a reason carried along must not change what
    // the user reads.
    const APIError e(QStringLiteral("api: 500"), QStringLiteral("pq_unavailable"));
    QCOMPARE(
        e.errorDescription(),
        QStringLiteral("Не получилось связаться с сервером QUIB. Проверьте интернет и попробуйте снова"));
}

QUIB_TEST_GUILESS_MAIN(TestApiError)
#include "tst_apierror.moc"

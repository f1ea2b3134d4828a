// The advanced block's pure parts: the port read from a chosen key, the DNS and
// multi-hop subtitles, and the choice rows showing values outside their tables.

#include "common/testmain.h"
#include "settingsfixture.h"

#include "core/l10n.h"
#include "design/kit/quibchoice.h"
#include "design/kit/settingspicker.h"
#include "settings/advancedsettings.h"
#include "settings/livelink.h"

#include <limits>

using namespace settingstest;

// Pins down how the advanced block reads and words its values, above all the odd ones. The
// table-driven tests call AwgPort and AdvancedTexts directly and need no fixture. The last test
// opens the whole screen over the fake service, writes a record into the model and reads the rows
// back. Text that is no number becomes 0, while an unknown name is shown as stored or, for
// multi-hop, reads as off.
class TestAdvancedTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 0 is both a parsed zero and the answer to unusable text, so the result alone does not tell
    // them apart. The rows fix what is accepted: one optional sign, then ASCII digits, no spaces,
    // and a value that fits qint64.
    void portParse_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("port");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("plain") << "4500" << qint64(4500);
        QTest::newRow("leading zeros") << "00053" << qint64(53);
        QTest::newRow("plus") << "+123" << qint64(123);
        QTest::newRow("minus") << "-1" << qint64(-1);
        QTest::newRow("sign alone") << "+" << qint64(0);
        QTest::newRow("minus alone") << "-" << qint64(0);
        QTest::newRow("two signs") << "+-5" << qint64(0);
        QTest::newRow("leading space") << " 53" << qint64(0);
        QTest::newRow("trailing space") << "53 " << qint64(0);
        QTest::newRow("inner space") << "5 3" << qint64(0);
        QTest::newRow("space after sign") << "- 5" << qint64(0);
        QTest::newRow("hex") << "0x10" << qint64(0);
        QTest::newRow("label text") << "4500 · IPsec" << qint64(0);
        QTest::newRow("non-ASCII digits") << QString::fromUtf8("٥٣") << qint64(0);
        QTest::newRow("full-width digits") << QString::fromUtf8("５３") << qint64(0);
        QTest::newRow("largest") << "9223372036854775807" << max;
        QTest::newRow("largest, plus") << "+9223372036854775807" << max;
        QTest::newRow("one past largest") << "9223372036854775808" << qint64(0);
        // The smallest value has no positive counterpart in qint64, so code that reads the digits
        // first and negates them afterwards would lose it.
        QTest::newRow("smallest") << "-9223372036854775808" << min;
        QTest::newRow("one past smallest") << "-9223372036854775809" << qint64(0);
        QTest::newRow("far too long") << "123456789012345678901234567890" << qint64(0);
        // This is 2^64 + 5: with unnoticed overflow it would come out as port 5.
        QTest::newRow("wraps to a small number") << "18446744073709551621" << qint64(0);
    }
    void portParse()
    {
        QFETCH(QString, key);
        QFETCH(qint64, port);
        QCOMPARE(AwgPort::parse(key), port);
    }

    void everyTableKeyConverts()
    {
        // A key must survive the round trip unchanged, so the table cannot hold one with a plus
        // sign, leading zeros or words; "053" would come back as "53".
        for (const QuibChoiceOption& o : AwgPort::options())
            QCOMPARE(QString::number(AwgPort::parse(o.key)), o.key);
    }

    void dnsSubtitle_data()
    {
        QTest::addColumn<QString>("dns");
        QTest::addColumn<qint64>("block");
        QTest::addColumn<QString>("subtitle");
        // Expected for 1, 4, 63 and 64 alike and absent for 0: which bits are set makes no
        // difference to the text.
        const QString on = QStringLiteral(" · блокировщики включены");
        QTest::newRow("quad9") << "quad9" << qint64(0) << "Quad9";
        QTest::newRow("adguard, ads") << "adguard" << qint64(1) << "AdGuard" + on;
        QTest::newRow("custom, malware") << "custom" << qint64(4) << "custom" + on;
        QTest::newRow("bit outside the categories") << "cloudflare" << qint64(64) << "Cloudflare" + on;
        QTest::newRow("case differs") << "Google" << qint64(0) << "Google";
        // The match is case sensitive: quad9 is found and shown as Quad9, QUAD9 is not and stays
        // as stored.
        QTest::newRow("upper case") << "QUAD9" << qint64(0) << "QUAD9";
        QTest::newRow("empty") << "" << qint64(0) << "";
        // With no name in front, the suffix still appears, separator included.
        QTest::newRow("empty, blocking") << "" << qint64(63) << on;
    }
    void dnsSubtitle()
    {
        QFETCH(QString, dns);
        QFETCH(qint64, block);
        QFETCH(QString, subtitle);
        TunnelSettings t;
        t.dns = dns;
        t.dnsBlock = block;
        QCOMPARE(AdvancedTexts::dnsSubtitle(t), subtitle);
    }

    void multihopSummary_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("summary");
        QTest::newRow("always") << "always"
                                << "Всегда · через сервер входа";
        QTest::newRow("auto") << "auto"
                              << "При необходимости";
        QTest::newRow("never") << "never"
                               << "Выключен";
        QTest::newRow("empty") << ""
                               << "Выключен";
        QTest::newRow("case differs") << "Always"
                                      << "Выключен";
        QTest::newRow("unknown") << "sometimes"
                                 << "Выключен";
    }
    void multihopSummary()
    {
        QFETCH(QString, mode);
        QFETCH(QString, summary);
        QCOMPARE(AdvancedTexts::multihopSummary(mode), summary);
    }

    // The rows on the screen follow the model's record, values outside the tables included.
    void rowsShowTheModelsRecord()
    {
        SettingsFixture f;
        // Set before openLoaded() creates the view, so that the lookups below find the advanced
        // block.
        UserDefaults::standard().set(SettingsView::advancedKey, true);
        f.openLoaded();
        AdvancedSettings* block = f.view->parts().advanced;
        // Finds the row by object name on each call and so reads what it shows now. findChild
        // gives null for an unknown name, so the names used here must match exactly.
        const auto label = [block](const char* row) {
            return block->findChild<SettingsPicker*>(QString::fromLatin1(row))->choice()->shownLabel();
        };
        const auto subtitle = [block](const char* row) {
            return block->findChild<LiveLink*>(QString::fromLatin1(row))->subtitle();
        };
        // As loaded.
        QCOMPARE(label("method"), L(QStringLiteral("Авто")));
        // 443 and Quad9 come from loadedJson. It has no method or multihop, so those two rows show
        // the defaults.
        QCOMPARE(label("awgPort"), QStringLiteral("443"));
        QCOMPARE(subtitle("dns"), QStringLiteral("Quad9"));
        QCOMPARE(subtitle("multihop"), QStringLiteral("Выключен"));

        // A copy is changed and set back whole, so fields not touched keep their loaded values.
        // wireguard, -7 and extreme have no label and appear as they are; ipv6 and always have
        // texts of their own.
        Settings s = f.model->settings();
        s.tunnel.method = QStringLiteral("wireguard");
        s.tunnel.awgPort = -7;
        s.tunnel.ipMode = QStringLiteral("ipv6");
        s.tunnel.dpi = QStringLiteral("extreme");
        s.tunnel.dns = QStringLiteral("custom");
        s.tunnel.dnsBlock = 4;
        s.tunnel.multihop = QStringLiteral("always");
        // No event loop runs between this call and the checks, so the rows have to follow the
        // model at once.
        f.model->setSettings(s);
        QCOMPARE(label("method"), QStringLiteral("wireguard"));
        QCOMPARE(label("awgPort"), QStringLiteral("-7"));
        QCOMPARE(label("ipMode"), L(QStringLiteral("Сначала IPv6")));
        QCOMPARE(label("dpi"), QStringLiteral("extreme"));
        QCOMPARE(subtitle("dns"), QStringLiteral("custom · блокировщики включены"));
        QCOMPARE(subtitle("multihop"), QStringLiteral("Всегда · через сервер входа"));
        // Shown, never corrected.
        QCOMPARE(f.fake().count(Endpoints::settingsWrite), 0);
    }
};

QUIB_TEST_MAIN(TestAdvancedTexts)
#include "tst_advancedtexts.moc"

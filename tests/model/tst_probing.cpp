// The ping test and what the screens read from it: the summary line, the best result of
// a country, the result for a selection, the list by ping, and when to offer finding a
// working server.

#include "common/testmain.h"
#include "testmodel.h"

#include <QSignalSpy>
#include <QTest>

using OptText = std::optional<QString>;
using OptProbe = std::optional<ProbeResult>;
// QTest::addColumn and QFETCH need a declared metatype, and the "best" column of groupProbe_data
// is of this type.
Q_DECLARE_METATYPE(OptProbe)

namespace {

// Keys results by server name, the form setProbe takes, so the tables can list plain results and
// still be compared with model->probe().
ProbeMap probes(const QList<ProbeResult>& results)
{
    ProbeMap map;
    for (const ProbeResult& r : results)
        map.insert(r.name, r);
    return map;
}

QStringList names(const QList<Profile>& profiles)
{
    QStringList out;
    for (const Profile& p : profiles)
        out.append(p.name);
    return out;
}

} // namespace

// Each slot ending in _data fills the table for the slot of the same name. Where the request
// itself matters, a test goes through measure() and the fake service; elsewhere it puts results
// and flags straight into the model with setProbe and setProbing and checks only what is read
// back.
class TestProbing : public QObject
{
    Q_OBJECT

    std::unique_ptr<ModelFixture> m_fx;

private Q_SLOTS:
    // Qt Test runs this before each data row as well, so request counts and prepared replies start
    // afresh for every row.
    void init() { m_fx = std::make_unique<ModelFixture>(); }
    // The models are locals of the test functions, so they are already destroyed when the fixture
    // goes.
    void cleanup() { m_fx.reset(); }

    void measureNeedsTheTunnelDown_data()
    {
        QTest::addColumn<VpnStatus>("vpn");
        QTest::addColumn<bool>("probes");
        // Only a fully connected tunnel refuses the test. Reasserting and connecting still probe,
        // so the condition is that exact state and not "anything but disconnected".
        QTest::newRow("connected") << VpnStatus::connected << false;
        QTest::newRow("reasserting") << VpnStatus::reasserting << true;
        QTest::newRow("connecting") << VpnStatus::connecting << true;
        QTest::newRow("disconnected") << VpnStatus::disconnected << true;
    }
    void measureNeedsTheTunnelDown()
    {
        QFETCH(VpnStatus, vpn);
        QFETCH(bool, probes);
        // Prepared for the connected row too: a count of zero there shows that the model did not
        // ask, not that the service had no answer.
        m_fx->fake().on(Endpoints::probe, FakeService::Reply::json(R"({"results":[{"name":"A","rtt":20}]})"));
        const auto model = m_fx->make();
        model->setVpn(vpn);
        // Created after setVpn, so it counts only the changes that measure() makes.
        QSignalSpy probing(model.get(), &AppModel::probingChanged);
        awaitTask(model->measure());
        QCOMPARE(m_fx->count(Endpoints::probe), probes ? 1 : 0);
        QCOMPARE(model->message(), probes ? OptText() : OptText(AppModel::disconnectToProbeText));
        QCOMPARE(model->probe().size(), probes ? 1 : 0);
        // Two changes are the flag going up and coming down again. A refused test must not raise
        // it even briefly.
        QCOMPARE(probing.size(), probes ? 2 : 0);
        QVERIFY(!model->probing());
    }

    void summary_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QList<ProbeResult>>("kept");
        QTest::addColumn<OptText>("message");
        // The text holds a "%@" placeholder for the reason, so the expected message is built by
        // the same replacement.
        const auto noneAnswered = [](const char* why) {
            return OptText(QString(AppModel::noServerAnsweredText)
                               .replace(QStringLiteral("%@"), QString::fromUtf8(why)));
        };
        using Results = QList<ProbeResult>;
        QTest::newRow("nothing probed")
            << QByteArray(R"({"results":[]})") << Results{} << OptText(AppModel::noServersProbedText);
        // One answer is enough: B's 31 ms clears the message although A timed out, and A's failure
        // is still kept in the results.
        QTest::newRow("one answered")
            << QByteArray(R"({"results":[{"name":"A","error":"timeout"},{"name":"B","rtt":31}]})")
            << Results{probeResult(std::nullopt, "timeout", "A"), probeResult(31, std::nullopt, "B")}
            << OptText();
        // A has a time of 5 but also an error, and the error decides: A counts as failed, so
        // nobody answered. Its "tls" comes first and becomes the reason.
        QTest::newRow("all failed")
            << QByteArray(
                   R"({"results":[{"name":"A","rtt":5,"error":"tls"},{"name":"B","error":"timeout"}]})")
            << Results{probeResult(5, "tls", "A"), probeResult(std::nullopt, "timeout", "B")}
            << noneAnswered("tls");
        // A time of 0 is not an answer. With no error text to quote, the reason falls back to
        // fixed words.
        QTest::newRow("no error named")
            << QByteArray(R"({"results":[{"name":"A"},{"name":"B","rtt":0}]})")
            << Results{probeResult(std::nullopt, std::nullopt, "A"), probeResult(0, std::nullopt, "B")}
            << noneAnswered("нет ответа");
        // A failed without an error text and is passed over, so the reason is B's "refused", ahead
        // of C's "tls".
        QTest::newRow("first error in reply order")
            << QByteArray(
                   R"({"results":[{"name":"A","rtt":0},{"name":"B","error":"refused"},{"name":"C","error":"tls"}]})")
            << Results{probeResult(0, std::nullopt, "A"), probeResult(std::nullopt, "refused", "B"),
                       probeResult(std::nullopt, "tls", "C")}
            << noneAnswered("refused");
        // The same name twice leaves one entry: A's timeout is overwritten by 9 ms, so A counts as
        // answered and there is no message.
        QTest::newRow("later result replaces")
            << QByteArray(R"({"results":[{"name":"A","error":"timeout"},{"name":"A","rtt":9}]})")
            << Results{probeResult(9, std::nullopt, "A")} << OptText();
    }
    void summary()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QList<ProbeResult>, kept);
        QFETCH(OptText, message);
        m_fx->fake().on(Endpoints::probe, FakeService::Reply::json(reply));
        const auto model = m_fx->make();
        // The planted "old" result must be gone afterwards, which shows that a reply replaces the
        // whole map and is not merged into it.
        model->setProbe(probes({probeResult(5, std::nullopt, "old")}));
        model->setMessage(QStringLiteral("старое"));
        awaitTask(model->measure());
        // Compared as maps by name, so this checks which results are kept, while the message above
        // all depends on the order of the reply.
        QCOMPARE(model->probe(), probes(kept));
        QCOMPARE(model->message(), message);
    }

    void failedTestKeepsResults()
    {
        // The service refuses with a text of its own, and that text is what the message must show.
        m_fx->fake().on(Endpoints::probe,
                        FakeService::Reply::json(R"({"error":"Проверка уже идёт, подождите."})", 409));
        const auto model = m_fx->make();
        model->setProbe(probes({probeResult(12, std::nullopt, "A")}));
        awaitTask(model->measure());
        QCOMPARE(model->message(), OptText("Проверка уже идёт, подождите."));
        QCOMPARE(model->probe(), probes({probeResult(12, std::nullopt, "A")}));
        // The flags must drop after a failure too: measure() does nothing while probing is up, so
        // a flag left behind would block later tests.
        QVERIFY(!model->probing());
        QVERIFY(!model->busy());

        // One test at a time.
        model->setProbing(true);
        awaitTask(model->measure());
        // Still the one request from the first call: the second returned without asking the
        // service.
        QCOMPARE(m_fx->count(Endpoints::probe), 1);
    }

    void groupProbe_data()
    {
        QTest::addColumn<QList<ProbeResult>>("results");
        QTest::addColumn<bool>("probing");
        QTest::addColumn<OptProbe>("best");
        const ProbeResult b25 = probeResult(25, std::nullopt, "B");
        // The result the model makes up for a country with no answering server. It carries the id
        // of the group instead of a server name, and only the name and error are filled in here.
        const ProbeResult noLink = [] {
            ProbeResult r;
            r.name = QStringLiteral("country:DE");
            r.error = AppModel::noLinkText;
            return r;
        }();
        // B and C tie at 25 and both beat A's 40. The tie goes to B, which comes first in the
        // group.
        QTest::newRow("first of equal fastest")
            << QList<ProbeResult>{probeResult(40, std::nullopt, "A"), b25, probeResult(25, std::nullopt, "C")}
            << false << OptProbe(b25);
        // A's 3 is the lowest time, but its error rules it out, and C has no time at all, which
        // leaves B's 25.
        QTest::newRow("failed ones skipped")
            << QList<ProbeResult>{probeResult(3, "tls", "A"), probeResult(0, std::nullopt, "B"), b25,
                                  probeResult(std::nullopt, std::nullopt, "C")}
            << false << OptProbe(b25);
        // Without results there has been no test, so the country gives nothing rather than a
        // failure.
        QTest::newRow("no test yet") << QList<ProbeResult>{} << false << OptProbe();
        // Z is not in the group, but its result shows that a test took place. A country with no
        // answer then reads as having no link.
        QTest::newRow("other servers measured")
            << QList<ProbeResult>{probeResult(10, std::nullopt, "Z")} << false << OptProbe(noLink);
        QTest::newRow("all failed") << QList<ProbeResult>{probeResult(0, std::nullopt, "A"),
                                                          probeResult(5, "x", "C")}
                                    << false << OptProbe(noLink);
        // While a test runs, a missing answer is not final, so the failure is held back. The next
        // row shows that an answer already in is still given.
        QTest::newRow("all failed, test running")
            << QList<ProbeResult>{probeResult(0, std::nullopt, "A")} << true << OptProbe();
        QTest::newRow("test running keeps the best") << QList<ProbeResult>{b25} << true << OptProbe(b25);
    }
    void groupProbe()
    {
        QFETCH(QList<ProbeResult>, results);
        QFETCH(bool, probing);
        QFETCH(OptProbe, best);
        const auto model = m_fx->make();
        model->setProbe(probes(results));
        model->setProbing(probing);
        // The names carry no flag, so membership comes from the group passed in and not from the
        // model's list, which is empty here.
        const ServerGroup group{QStringLiteral("country:DE"),
                                {profileNamed("A"), profileNamed("B"), profileNamed("C")}};
        QCOMPARE(model->groupProbe(group), best);
    }

    // A selection is either a "country:" id or a server name, and the two differ when there is no
    // result.
    void probeFor()
    {
        const auto model = m_fx->make();
        // The flag at the start of a name decides the country: two servers in DE, one in NL, and
        // "Frankfurt 2", which has none and stands alone.
        model->setProfiles({profileNamed("🇩🇪 Берлин"), profileNamed("🇩🇪 Франкфурт"),
                            profileNamed("🇳🇱 Амстердам"), profileNamed("Frankfurt 2")});
        model->setProbe(
            probes({probeResult(40, std::nullopt, "🇩🇪 Берлин"), probeResult(22, std::nullopt, "🇩🇪 Франкфурт"),
                    probeResult(7, std::nullopt, "Frankfurt 2")}));
        QCOMPARE(model->probeFor(QStringLiteral("country:DE")),
                 OptProbe(probeResult(22, std::nullopt, "🇩🇪 Франкфурт")));
        // NL is in the list but was not measured, so it reads as no link. FI below has no server
        // in the list and gives nothing.
        QCOMPARE(model->probeFor(QStringLiteral("country:NL"))->error, OptText(AppModel::noLinkText));
        QCOMPARE(model->probeFor(QStringLiteral("country:FI")), OptProbe());
        QCOMPARE(model->probeFor(QStringLiteral("Frankfurt 2")),
                 OptProbe(probeResult(7, std::nullopt, "Frankfurt 2")));
        // Asked for by name, the unmeasured server gives nothing, although its country gave no
        // link above.
        QCOMPARE(model->probeFor(QStringLiteral("🇳🇱 Амстердам")), OptProbe());

        // A country's best is kept between reads and follows new results, lists and tests.
        model->setProbe(probes(
            {probeResult(40, std::nullopt, "🇩🇪 Берлин"), probeResult(60, std::nullopt, "🇩🇪 Франкфурт")}));
        // Frankfurt slowed from 22 to 60, so Berlin's 40 is now the best. A best kept from the
        // earlier read would still say 22.
        QCOMPARE(model->probeFor(QStringLiteral("country:DE")),
                 OptProbe(probeResult(40, std::nullopt, "🇩🇪 Берлин")));
        // Berlin leaves the list but its 40 stays in the results. It must no longer count, so the
        // best becomes 60 with no new test.
        model->setProfiles({profileNamed("🇩🇪 Франкфурт"), profileNamed("🇳🇱 Амстердам")});
        QCOMPARE(model->probeFor(QStringLiteral("country:DE")),
                 OptProbe(probeResult(60, std::nullopt, "🇩🇪 Франкфурт")));
        model->setProbe(probes({probeResult(9, std::nullopt, "🇳🇱 Амстердам")}));
        QCOMPARE(model->probeFor(QStringLiteral("country:DE"))->error, OptText(AppModel::noLinkText));
        // Only the flag changes here, yet the answer goes from no link to nothing, so a kept best
        // must depend on the flag as well.
        model->setProbing(true);
        QCOMPARE(model->probeFor(QStringLiteral("country:DE")), OptProbe());
    }

    void sortedProfiles_data()
    {
        QTest::addColumn<QStringList>("servers");
        QTest::addColumn<QList<ProbeResult>>("results");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("no test: list order")
            << QStringList{"b", "a", "c"} << QList<ProbeResult>{} << QStringList{"b", "a", "c"};
        // fast (12) and slow (30) come by time. The other three have no result and follow by name,
        // not in list order.
        QTest::newRow("by ping, then unmeasured by name")
            << QStringList{"d", "slow", "c", "fast", "b"}
            << QList<ProbeResult>{probeResult(30, std::nullopt, "slow"),
                                  probeResult(12, std::nullopt, "fast")}
            << QStringList{"fast", "slow", "b", "c", "d"};
        // z0 has a time of 0 and err has an error, so neither counts as measured. Both follow ok,
        // by name, although err's 1 is the lowest time above zero.
        QTest::newRow("zero and failed go last")
            << QStringList{"z0", "ok", "err"}
            << QList<ProbeResult>{probeResult(0, std::nullopt, "z0"), probeResult(50, std::nullopt, "ok"),
                                  probeResult(1, "x", "err")}
            << QStringList{"ok", "err", "z0"};
        QTest::newRow("equal pings by name")
            << QStringList{"b", "a"}
            << QList<ProbeResult>{probeResult(9, std::nullopt, "a"), probeResult(9, std::nullopt, "b")}
            << QStringList{"a", "b"};
        // Upper case before lower, code points not UTF-16 units, composed before compared.
        QTest::newRow("scalar order") << QStringList{"b", "B", "😀", "\uFF21", "e\u0301", "\u00E9x"}
                                      << QList<ProbeResult>{probeResult(1, std::nullopt, "none")}
                                      << QStringList{"B", "b", "e\u0301", "\u00E9x", "\uFF21", "😀"};
        // Groups come where their fastest server does; equal pings across groups by name.
        QTest::newRow("countries") << QStringList{"🇩🇪 B", "🇳🇱 A", "🇩🇪 A", "own", "🇳🇱 C", "🇩🇪 C"}
                                   << QList<ProbeResult>{probeResult(10, std::nullopt, "🇩🇪 B"),
                                                         probeResult(10, std::nullopt, "🇳🇱 A"),
                                                         probeResult(20, std::nullopt, "🇩🇪 A"),
                                                         probeResult(5, std::nullopt, "🇳🇱 C"),
                                                         probeResult(20, std::nullopt, "🇩🇪 C")}
                                   << QStringList{"🇳🇱 C", "🇩🇪 B", "🇳🇱 A", "🇩🇪 A", "🇩🇪 C", "own"};
    }
    // In the countries row the servers of different groups interleave: NL C (5), then DE B and NL
    // A, both at 10 and split by name, where the DE flag sorts before the NL one. DE A and DE C
    // follow at 20, and the unmeasured "own" is last.
    void sortedProfiles()
    {
        QFETCH(QStringList, servers);
        QFETCH(QList<ProbeResult>, results);
        QFETCH(QStringList, sorted);
        const auto model = m_fx->make();
        QList<Profile> list;
        for (const QString& n : servers)
            list.append(profileNamed(n));
        model->setProfiles(list);
        model->setProbe(probes(results));
        QCOMPARE(names(model->sortedProfiles()), sorted);
        // The groups the screens show, made from the groups of the list.
        QCOMPARE(model->sortedGroups(), serverGroups(model->sortedProfiles()));
        // Read again after another test.
        std::reverse(results.begin(), results.end());
        // Reversing and then counting down from 100 changes the order. In the slow/fast row, fast
        // gets 100 and slow gets 99, so they swap places and groups kept from the first read would
        // be wrong.
        for (qsizetype i = 0; i < results.size(); ++i)
            results[i].rtt = 100 - i;
        model->setProbe(probes(results));
        QCOMPARE(model->sortedGroups(), serverGroups(model->sortedProfiles()));
    }

    // A long list is sorted by new results on a worker: meanwhile the screens read the
    // order they had (each group's ping still its fastest), then the sorted one comes.
    void longListSortsAside()
    {
        const auto model = m_fx->make();
        QList<Profile> list;
        QList<ProbeResult> results;
        // 3001 is prime and does not divide 7919, so the 3000 times are all different and
        // scattered over the list: S0 gets 10, S1 gets 1927. Only S0 has the lowest time.
        for (int i = 0; i < 3000; ++i) {
            list.append(profileNamed(QStringLiteral("S%1").arg(i)));
            results.append(probeResult(10 + (i * 7919) % 3001, std::nullopt, list.last().name));
        }
        model->setProfiles(list);
        QSignalSpy sorted(model.get(), &AppModel::sortedGroupsChanged);
        // The count belongs to no model, so it is compared as a difference from here and not from
        // zero.
        const quint64 sorts = serverSortPasses();
        model->setProbe(probes(results));
        // The first read after new results must return at once, with the order of the list and not
        // a half-sorted one.
        const QList<ServerGroup> meanwhile = model->sortedGroups();
        QCOMPARE(meanwhile, model->groups());
        // Without flags each server is a group of its own, so group 5 is S5. Its time is already
        // the new one although its place is not.
        QCOMPARE(model->groupProbe(meanwhile.at(5))->rtt, results.at(5).rtt);
        QTRY_COMPARE(sorted.size(), 1);
        // One pass covers the new results and the read made while it was running: reading does not
        // start a second sort.
        QCOMPARE(serverSortPasses(), sorts + 1);
        QCOMPARE(model->sortedGroups(), serverGroups(model->sortedProfiles()));
        QCOMPARE(model->groupProbe(model->sortedGroups().at(0))->rtt, 10);

        // Results replaced while a sort runs: only the sort for the newest counts.
        std::reverse(results.begin(), results.end());
        // After the reversal S2999 comes first with 5000 and S0 last with 2001, so a sort of these
        // results would put S0 on top.
        for (qsizetype i = 0; i < results.size(); ++i)
            results[i].rtt = 5000 - i;
        model->setProbe(probes(results));
        (void)model->sortedGroups();
        // Now S2999 is the fastest. The two sets disagree about the first place, so the last check
        // can tell which sort was taken.
        results[0].rtt = 1;
        model->setProbe(probes(results));
        (void)model->sortedGroups();
        // The second signal must be the one for the newest results. A replaced sort that still
        // signalled would reach this count too early, with S0 on top.
        QTRY_COMPARE(sorted.size(), 2);
        QCOMPARE(model->sortedGroups(), serverGroups(model->sortedProfiles()));
        QCOMPARE(model->sortedGroups().at(0).id, results.at(0).name);
    }

    void canFindWorking_data()
    {
        QTest::addColumn<OptText>("message");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("offered");
        QTest::newRow("could not connect") << OptText("Не удалось подключиться") << false << true;
        QTest::newRow("servers blocked")
            << OptText("Интернет есть, но наши серверы недоступны в этой сети") << false << true;
        QTest::newRow("generic") << OptText("Не получилось. Попробуйте ещё раз") << false << true;
        // The name of the server follows the fixed words, so this text is recognised by its start.
        QTest::newRow("server silent") << OptText("Сервер не отвечает: Берлин") << false << true;
        // The same message as in the first row, so only the running operation withdraws the offer.
        QTest::newRow("busy") << OptText("Не удалось подключиться") << true << false;
        QTest::newRow("other text") << OptText("Нет интернета") << false << false;
        // Begins like a text that is offered for but goes on, and is not matched: here the whole
        // text counts.
        QTest::newRow("longer text") << OptText("Не удалось подключиться к серверу") << false << false;
        QTest::newRow("no message") << OptText() << false << false;
    }
    void canFindWorking()
    {
        QFETCH(OptText, message);
        QFETCH(bool, busy);
        QFETCH(bool, offered);
        const auto model = m_fx->make();
        model->setMessage(message);
        model->setBusy(busy);
        QCOMPARE(model->canFindWorking(), offered);
    }
};

QUIB_TEST_GUILESS_MAIN(TestProbing)
#include "tst_probing.moc"

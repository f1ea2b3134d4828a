// How the settings screens move, stepped frame by frame on the hand clock: the advanced
// block and its chevron, the message banner, and the multi-hop route line and entry
// section, each plain, with reduced graphics (a fade, no slide) and with reduced motion
// (a jump). A block that grows or shrinks carries the blocks below with it. Also what the
// settings screen says when the desktop cannot open one of its links.

#include "common/fixtures.h"
#include "common/handclock.h"
#include "common/testmain.h"
#include "settingsfixture.h"

#include "account/accountcard.h"
#include "account/cabinetlink.h"
#include "core/l10n.h"
#include "design/kit/quibask.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingssection.h"
#include "design/motion/litegraphics.h"
#include "design/motion/revealslot.h"
#include "login/loginview.h"
#include "platform/urlopener.h"
#include "settings/advancedcard.h"
#include "settings/helpsection.h"
#include "settings/invitation.h"
#include "settings/inviteview.h"
#include "settings/multihopview.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScrollArea>
#include <QScrollBar>

using namespace settingstest;

namespace {
constexpr double frame = 1.0 / 60.0;
// The column's spacing, which a block that comes and goes holds itself.
constexpr int gap = 20;

// Steps the clock a frame at a time while `moving` holds; fails past five seconds.
void runToEnd(const std::function<bool()>& moving)
{
    for (int i = 0; moving() && i < 300; ++i) {
        HandClock::clock().advance(frame);
        runPostedWork();
    }
    QVERIFY(!moving());
}

void step(double seconds)
{
    HandClock::clock().advance(seconds);
    runPostedWork();
}

double fadeOf(QWidget* w)
{
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
    return effect ? effect->opacity() : -1.0;
}

void addMotionRows()
{
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<bool>("lite");
    QTest::newRow("moves") << false << false;
    QTest::newRow("reduced graphics: fades only") << false << true;
    QTest::newRow("reduced motion: jumps") << true << false;
}

// Widgets that must stand still while a block below them moves: their top and height in
// `frame` (a scroll bar that comes may narrow them), checked at each move or resize of any of them (each
// layout pass, also one a repaint between two passes would show) and whenever check() is called.
class StandStill final : public QObject
{
public:
    StandStill(QWidget* frame, const QList<QWidget*>& watched) : m_frame(frame), m_watched(watched)
    {
        for (QWidget* w : m_watched) {
            m_start << rectOf(w);
            w->installEventFilter(this);
        }
    }
    // The first watched widget seen away from its place, or another size; empty while none.
    const QString& fault() const { return m_fault; }
    void check()
    {
        for (qsizetype i = 0; i < m_watched.size() && m_fault.isEmpty(); ++i) {
            const QRect now = rectOf(m_watched.at(i));
            if (now.y() != m_start.at(i).y() || now.height() != m_start.at(i).height())
                m_fault = QStringLiteral("%1 (%2): %3,%4 %5x%6 -> %7,%8 %9x%10")
                              .arg(QString::fromLatin1(m_watched.at(i)->metaObject()->className()))
                              .arg(i)
                              .arg(m_start.at(i).x())
                              .arg(m_start.at(i).y())
                              .arg(m_start.at(i).width())
                              .arg(m_start.at(i).height())
                              .arg(now.x())
                              .arg(now.y())
                              .arg(now.width())
                              .arg(now.height());
        }
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            check();
        return false;
    }

private:
    QRect rectOf(QWidget* w) const { return QRect(w->mapTo(m_frame, QPoint()), w->size()); }

    QWidget* m_frame;
    QList<QWidget*> m_watched;
    QList<QRect> m_start;
    QString m_fault;
};
} // namespace

class TestSettingsMotion : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingsFixture> m_f;

    void save(const QString& name)
    {
        runPostedWork();
        const QImage shot = m_f->window->grab().toImage();
        QVERIFY(shot.save(QDir(testOutputDir()).filePath(name + QStringLiteral(".png"))));
    }
    // The top of the reset section, in the column: it follows the advanced block.
    int resetTop()
    {
        runPostedWork();
        return m_f->view->parts().reset->mapTo(m_f->view->parts().column, QPoint()).y();
    }
    int revealBottom(RevealSlot* reveal, QWidget* in)
    {
        return reveal->mapTo(in, QPoint(0, reveal->height())).y();
    }
    // The block is as high as it asks to be, the content fades with it and slides down from
    // its top edge (with reduced graphics it only fades, in place).
    void checkMidway(RevealSlot* reveal, bool lite)
    {
        const double p = reveal->room();
        QVERIFY2(p > 0.0 && p < 1.0, qPrintable(QString::number(p)));
        QCOMPARE(reveal->height(), reveal->heightForWidth(reveal->width()));
        const int full = gap + reveal->content()->height();
        QVERIFY(reveal->height() > 0 && reveal->height() < full);
        QVERIFY(qAbs(fadeOf(reveal->content()) - p) < 1e-6);
        if (lite)
            QCOMPARE(reveal->content()->y(), gap);
        else
            QVERIFY(reveal->content()->y() < gap);
    }
    void checkAtRest(RevealSlot* reveal)
    {
        QVERIFY(!reveal->animating());
        QVERIFY(!reveal->content()->graphicsEffect());
        QCOMPARE(reveal->content()->y(), gap);
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<SettingsFixture>();
        QuibTheme::shared().setPalette(QuibPalette::brandPalette());
    }
    void cleanup()
    {
        LiteGraphics::shared().setValue(false);
        UrlOpener::setHandler({});
        m_f.reset();
    }

    void advancedBlock_data() { addMotionRows(); }
    void advancedBlock()
    {
        QFETCH(bool, reduced);
        QFETCH(bool, lite);
        m_f->openLoaded();
        SettingsView* v = m_f->view;
        const HandClock hand(reduced);
        LiteGraphics::shared().setValue(lite);
        RevealSlot* reveal = v->parts().advancedReveal;
        AdvancedCard* card = v->parts().advancedCard;
        QWidget* column = v->parts().column;
        const int closedTop = resetTop();
        // The card near the top of the window, so the pictures show the block moving.
        QScrollBar* bar = v->parts().scrollArea->verticalScrollBar();
        bar->setValue(card->mapTo(column, QPoint()).y() - 120);
        runPostedWork();
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);
        // The page above the block stands still while it opens, frame after frame: the blocks
        // of the column above the block's box and the card over the block neither move nor
        // shrink, and the page does not scroll.
        QWidget* box = reveal->parentWidget();
        QList<QWidget*> above{card};
        for (QWidget* w : column->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible() && w != box && w->y() < box->y())
                above << w;
        QVERIFY(above.size() >= 4);
        StandStill still(v->parts().scrollArea->viewport(), above);

        card->click();
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        QVERIFY(v->parts().advanced);
        QVERIFY(reveal->isVisible());
        if (reduced) {
            QVERIFY(!reveal->animating());
            QCOMPARE(card->chevronTurn(), 1.0);
        } else {
            QVERIFY(reveal->animating());
            step(0.08);
            checkMidway(reveal, lite);
            if (QTest::currentTestFailed())
                return;
            const double turn = card->chevronTurn();
            QVERIFY(turn > 0.0 && turn < 1.0);
            // The sections below sit under the growing block, neither overlapped nor left behind.
            QCOMPARE(resetTop(), revealBottom(reveal, column) + gap);
            QVERIFY(resetTop() > closedTop);
            if (!lite) {
                save(QStringLiteral("advanced-opening-80ms"));
                step(0.12);
                checkMidway(reveal, lite);
                if (QTest::currentTestFailed())
                    return;
                save(QStringLiteral("advanced-opening-200ms"));
            }
            // The block only grows.
            int last = reveal->height();
            runToEnd([reveal, &last] {
                const bool grows = reveal->height() >= last;
                last = reveal->height();
                return grows && reveal->animating();
            });
            QVERIFY(reveal->height() >= last);
        }
        still.check();
        QVERIFY2(still.fault().isEmpty(), qPrintable(still.fault()));
        QCOMPARE(bar->value(), scrolled);
        checkAtRest(reveal);
        QCOMPARE(reveal->room(), 1.0);
        QCOMPARE(card->chevronTurn(), 1.0);
        const int openTop = resetTop();
        QCOMPARE(openTop, closedTop + gap + reveal->content()->height());
        if (!reduced && !lite)
            save(QStringLiteral("advanced-open"));

        // Closing asks nothing; the rows leave with the block.
        card->click();
        QVERIFY(!AskCenter::shared().current());
        if (!reduced) {
            QVERIFY(reveal->animating());
            step(0.08);
            checkMidway(reveal, lite);
            if (QTest::currentTestFailed())
                return;
            QVERIFY(v->parts().advanced);
            const int top = resetTop();
            QVERIFY(top > closedTop && top < openTop);
            QCOMPARE(top, revealBottom(reveal, column) + gap);
            const double turn = card->chevronTurn();
            QVERIFY(turn > 0.0 && turn < 1.0);
            if (!lite)
                save(QStringLiteral("advanced-closing-80ms"));
            runToEnd([reveal] { return reveal->animating(); });
        }
        QVERIFY(!v->parts().advanced);
        QVERIFY(!reveal->isVisible());
        QCOMPARE(card->chevronTurn(), 0.0);
        QCOMPARE(resetTop(), closedTop);
    }

    // Multi-hop on: the mode card above stands still and whole while the entry section comes
    // in, the section's heading shows from the start (a long list does not stream down from
    // above), and the check mark moves with the choice at once, as the note does.
    void multihopEntryArrivesWhole_data() { addMotionRows(); }
    void multihopEntryArrivesWhole()
    {
        QFETCH(bool, reduced);
        QFETCH(bool, lite);
        QJsonArray servers;
        for (int i = 1; i <= 40; ++i)
            servers.append(QJsonObject{{"name", QStringLiteral("Сервер %1").arg(i)},
                                       {"protocol", "vless"},
                                       {"transport", "tcp"},
                                       {"address", "h.example"},
                                       {"port", 443},
                                       {"masked", false}});
        m_f->fake().on(Endpoints::profiles,
                       FakeService::Reply::json(
                           QJsonDocument(QJsonObject{{"profiles", servers}}).toJson(QJsonDocument::Compact)));
        m_f->openLoaded();
        awaitTask(m_f->model->loadProfiles(false));
        auto* v = new MultihopView(*m_f->model);
        m_f->stack->push(v);
        runPostedWork();
        QCOMPARE(v->entryRows().size(), 41);
        const HandClock hand(reduced);
        LiteGraphics::shared().setValue(lite);
        RevealSlot* reveal = v->parts().entryReveal;
        SettingsSection* mode = v->parts().modeSection;
        QuibTextLabel* heading = nullptr;
        for (auto* label : v->parts().entrySection->findChildren<QuibTextLabel*>())
            if (label->text() == L(QStringLiteral("Сервер входа")))
                heading = label;
        QVERIFY(heading);
        // The mode section may grow by a line of its new note, under its card.
        StandStill still(v, {v->parts().route->parentWidget(), mode->parts().card});

        v->parts().modeRows.at(2)->click();
        QCOMPARE(v->parts().modeNote->text(), L(*MultihopView::modeText(QStringLiteral("always"))));
        QCOMPARE(v->parts().modeRows.at(2)->checkPresence(), 1.0);
        QCOMPARE(v->parts().modeRows.at(0)->checkPresence(), 0.0);
        bool sawMidway = reduced;
        for (int i = 0; reveal->animating() && i < 300; ++i) {
            step(frame);
            still.check();
            QVERIFY2(still.fault().isEmpty(), qPrintable(still.fault()));
            const int top = heading->mapTo(reveal, QPoint()).y();
            QVERIFY2(top >= gap - RevealSlot::revealDrop, qPrintable(QString::number(top)));
            if (reveal->room() > 0.4 && reveal->room() < 0.8 && !sawMidway) {
                sawMidway = true;
                // Midway the heading stands whole in the part of the section shown.
                QVERIFY(top >= 0 && top + heading->height() <= reveal->height());
                if (!lite)
                    save(QStringLiteral("multihop-entry-midway"));
            }
        }
        QVERIFY(sawMidway);
        QVERIFY(!reveal->animating());
        QVERIFY(v->parts().entrySection->isVisibleTo(v));
        still.check();
        QVERIFY2(still.fault().isEmpty(), qPrintable(still.fault()));
        QCOMPARE(v->parts().modeRows.at(2)->checkPresence(), 1.0);
    }

    void banner_data() { addMotionRows(); }
    void banner()
    {
        QFETCH(bool, reduced);
        QFETCH(bool, lite);
        m_f->openLoaded();
        const HandClock hand(reduced);
        LiteGraphics::shared().setValue(lite);
        MessageBanner* banner = m_f->view->parts().banner;
        const int restY = 8;

        m_f->model->setMessage(QStringLiteral("Настройки ещё загружаются"));
        QVERIFY(banner->isVisible());
        if (!reduced) {
            QVERIFY(banner->moving());
            step(0.08);
            const double p = banner->presence();
            QVERIFY(p > 0.0 && p < 1.0);
            QVERIFY(qAbs(fadeOf(banner) - p) < 1e-6);
            // It comes down from above the top edge; with reduced graphics it fades in place.
            if (lite)
                QCOMPARE(banner->y(), restY);
            else
                QVERIFY(banner->y() < restY);
            if (!lite) {
                save(QStringLiteral("banner-coming-80ms"));
                step(0.12);
                save(QStringLiteral("banner-coming-200ms"));
            }
            runToEnd([banner] { return banner->moving(); });
        }
        QVERIFY(!banner->moving());
        QCOMPARE(banner->y(), restY);
        QVERIFY(!banner->graphicsEffect());

        m_f->model->setMessage(std::nullopt);
        if (!reduced) {
            QVERIFY(banner->isVisible());
            step(0.08);
            const double p = banner->presence();
            QVERIFY(p > 0.0 && p < 1.0);
            QVERIFY(lite ? banner->y() == restY : banner->y() < restY);
            runToEnd([banner] { return banner->moving(); });
        }
        QVERIFY(!banner->isVisible());
    }

    void multihop_data() { addMotionRows(); }
    void multihop()
    {
        QFETCH(bool, reduced);
        QFETCH(bool, lite);
        m_f->openLoaded();
        auto* v = new MultihopView(*m_f->model);
        m_f->stack->push(v);
        runPostedWork();
        const HandClock hand(reduced);
        LiteGraphics::shared().setValue(lite);
        RevealSlot* reveal = v->parts().entryReveal;
        QVERIFY(!reveal->isVisible());

        // Multi-hop on, then off: the entry block comes and goes, the route line cross-fades.
        for (const auto& [row, route, shot] :
             {std::tuple{2, "Устройство › вход › выход › интернет", "multihop-entry-coming-100ms"},
              std::tuple{0, "Устройство › сервер › интернет", "multihop-entry-leaving-100ms"}}) {
            const bool coming = row == 2;
            v->parts().modeRows.at(row)->click();
            QCOMPARE(v->parts().route->text(), L(QString::fromUtf8(route)));
            if (!reduced) {
                QVERIFY(reveal->animating());
                step(0.1);
                checkMidway(reveal, lite);
                if (QTest::currentTestFailed())
                    return;
                // The old route line fades out as the new one fades in.
                QVERIFY(v->routeFade() > 0.0 && v->routeFade() < 1.0);
                if (!lite)
                    save(QString::fromLatin1(shot));
                runToEnd([reveal] { return reveal->animating(); });
            }
            if (coming)
                checkAtRest(reveal);
            QCOMPARE(v->routeFade(), 1.0);
            QCOMPARE(v->parts().entrySection->isVisibleTo(v), coming);
        }
    }

    // With nothing on the desktop to open a link, the banner says so with the whole address,
    // which the banner's "Копировать" puts on the clipboard.
    void unopenedLinkIsSaid()
    {
        m_f->openLoaded();
        QList<QUrl> tried;
        bool opens = false;
        UrlOpener::setHandler([&tried, &opens](const QUrl& url) {
            tried << url;
            return opens;
        });
        QList<QAbstractButton*> links;
        for (auto* b : m_f->view->parts().help->findChildren<QAbstractButton*>())
            if (b->property("quibUrlRow").toBool())
                links << b;
        QCOMPARE(links.size(), 3);
        MessageBanner* banner = m_f->view->parts().banner;
        for (QAbstractButton* link : links) {
            link->click();
            QVERIFY(!tried.isEmpty());
            const QString address = tried.last().toString();
            QVERIFY(banner->isVisible());
            QVERIFY2(banner->shownLabel().contains(address), qPrintable(banner->shownLabel()));
            QCOMPARE(banner->shownLabel(), L(UrlOpener::failureText(tried.last())));
            banner->copyShown();
            QVERIFY(QGuiApplication::clipboard()->text().contains(address));
            m_f->model->setMessage(std::nullopt);
        }
        // The account card's "Продлить подписку" asks the service for its page first.
        m_f->fake().on(Endpoints::cabinetLink,
                       FakeService::Reply::json(QByteArray("{\"url\":\"https://cabinet.example/pay?x=1\"}")));
        auto* card = static_cast<AccountCard*>(m_f->view->parts().accountCard);
        awaitTask(card->renewal().open());
        QCOMPARE(tried.last(), QUrl(QStringLiteral("https://cabinet.example/pay?x=1")));
        QVERIFY(banner->isVisible());
        QCOMPARE(banner->shownLabel(), L(UrlOpener::failureText(tried.last())));
        QVERIFY(banner->shownLabel().contains(QStringLiteral("https://cabinet.example/pay?x=1")));
        m_f->model->setMessage(std::nullopt);

        // A link that opens says nothing.
        opens = true;
        links.first()->click();
        QVERIFY(!m_f->model->message());
        QVERIFY(!banner->isVisible());
    }

    // The invitation screen has its own error line: that is where its terms link's failure shows.
    void unopenedTermsAreSaid()
    {
        m_f->fake().on(
            Endpoints::referral,
            FakeService::Reply::json(QJsonDocument(QJsonObject{{"url", "https://quib.example/r/AB12"},
                                                               {"code", "AB12"},
                                                               {"invited", 0},
                                                               {"activated", 0},
                                                               {"terms", "https://quib.example/terms"}})
                                         .toJson(QJsonDocument::Compact)));
        m_f->openLoaded();
        auto* v = new InviteView(*m_f->service.core);
        m_f->stack->push(v);
        QTRY_VERIFY(v->invitation().ref().has_value());
        QVERIFY(v->parts().terms);
        UrlOpener::setHandler([](const QUrl&) { return false; });
        v->parts().terms->click();
        QVERIFY(v->parts().errorLine->isVisibleTo(v));
        QCOMPARE(v->parts().errorLine->text(),
                 L(UrlOpener::failureText(QUrl(QStringLiteral("https://quib.example/terms")))));
        QVERIFY(v->parts().errorLine->text().contains(QStringLiteral("https://quib.example/terms")));
    }

    // The login screen's privacy link says it on the screen's message line.
    void unopenedPrivacyIsSaid()
    {
        QList<QUrl> tried;
        UrlOpener::setHandler([&tried](const QUrl& url) {
            tried << url;
            return false;
        });
        LoginView login(*m_f->model);
        login.resize(440, 760);
        login.show();
        login.parts().privacy->click();
        QCOMPARE(tried.size(), 1);
        QCOMPARE(m_f->model->message(), std::optional(UrlOpener::failureText(tried.last())));
        QVERIFY(m_f->model->message()->contains(tried.last().toString()));
    }
};

QUIB_TEST_MAIN(TestSettingsMotion)
#include "tst_settingsmotion.moc"

// Screens that show texts from the service, filled with odd data (long names, a word
// longer than any bubble, right-to-left text, emoji, control characters) and shown at the
// widths of a narrow and a usual window: every button stays inside the window, every
// one-line text fits or is cut with "…". The renders go to the test output.

#include "common/fixtures.h"
#include "common/shownscreen.h"
#include "common/testmain.h"
#include "model/testmodel.h"
#include "noticeviews/updaterequiredview.h"
#include "settings/devicesview.h"
#include "settings/dnsview.h"
#include "support/supportchatview.h"
#include "switchgallery/switchgallery.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace {
using Reply = FakeService::Reply;

// Serves both as a device name and as the start of a chat message.
const QString rtlName = QStringLiteral("جهاز العمل الخاص بي في المكتب الرئيسي للشركة");

// The form in which the fake service takes a reply's body.
QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QJsonObject device(const QString& hwid, const QString& name, const QString& type)
{
    return {{"hwid", hwid}, {"name", name}, {"type", type}};
}

QJsonObject message(int id, const QString& role, const QString& body)
{
    return {{"id", id}, {"role", role}, {"body", body}};
}

// 200 letters running from a to z and round again (index 25 is z, 26 is a). With no space or
// hyphen in it, wrapping at word boundaries finds no place to break.
QString longWord()
{
    QString word;
    for (int i = 0; i < 200; ++i)
        word += QChar(u'a' + i % 26);
    return word;
}
} // namespace

// Each row builds one screen with odd data at one window width, waits for its loads, saves a
// picture and then measures the buttons and one-line labels against the window.
class TestNarrowScreens : public QObject
{
    Q_OBJECT

    QuietLooks m_looks;
    std::unique_ptr<ModelFixture> m_f;
    // Made by the fixture, so it has to go first. Being declared after m_f gives that order on
    // destruction, and cleanup() keeps the same order.
    std::unique_ptr<OpenModel> m_model;

    FakeService& fake() { return m_f->fake(); }

    // Replies and reports are set up before the view is made, so its first load already meets the
    // odd data. The widget is returned without a parent and goes to ShownScreen; an unknown name
    // gives null, which stops the test.
    QWidget* build(const QString& screen)
    {
        Core& core = *m_f->service.core;
        if (screen == u"devices") {
            // The name of 120 letters cannot wrap at a space, "ctl" holds a tab, a line break and
            // a bell, and "empty" has neither a name nor a type.
            const QJsonArray list{
                device("long", QStringLiteral("Ноутбук для работы и игр в командировках, дома и на даче!"),
                       "windows"),
                device("word", QString(120, u'w'), "linux"),
                device("rtl", rtlName, "android"),
                device("ctl", QStringLiteral("Tab\tNew\nline\u0007bell"), "ios"),
                device("emoji", QStringLiteral("📱 Телефон 👨‍👩‍👧"), "ios"),
                device("empty", QString(), QString())};
            fake().on(Endpoints::devices, Reply::json(compact({{"devices", list}, {"limit", 10}})));
            return new DevicesView(core);
        }
        if (screen == u"chat") {
            const QJsonArray messages{
                message(1, "assistant", QStringLiteral("Ваш ключ: ") + longWord()),
                message(2, "user", rtlName + QStringLiteral(" 👨‍👩‍👧")),
                message(3, "staff", QStringLiteral("Ссылка: https://quib.example/") + longWord())};
            fake().on(Endpoints::supportChat,
                      Reply::json(compact({{"enabled", true}, {"messages", messages}, {"typing", false}})));
            auto* view = new SupportChatView(SupportChat::create(core), {});
            // The poll's pauses never end here: one load is all the picture needs.
            view->chat()->setTiming(m_f->clock.clock(),
                                    [](std::chrono::milliseconds, QObject*, std::function<void()>) {});
            return view;
        }
        if (screen == u"gallery")
            return new SwitchGallery(*m_model);
        if (screen == u"update") {
            m_model->feed(QJsonObject{
                {"version", "2.4.1-demo"},
                {"update", QJsonObject{{"required", true},
                                       {"latest", "2.6.0"},
                                       {"note", QStringLiteral("Новый протокол: ") + longWord()}}}});
            return new UpdateRequiredView(*m_model);
        }
        if (screen == u"dns")
            return new DnsView(*m_model);
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_f = std::make_unique<ModelFixture>();
        m_model = m_f->make<OpenModel>();
    }
    void cleanup()
    {
        m_model.reset();
        m_f.reset();
    }

    void everyControlInsideTheWindow_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("width");
        // Five screens at two widths make ten rows, named like "devices 300".
        for (const char* screen : {"devices", "chat", "gallery", "update", "dns"})
            for (const int width : {300, 440})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(screen).arg(width)))
                    << QString::fromLatin1(screen) << width;
    }
    void everyControlInsideTheWindow()
    {
        QFETCH(QString, screen);
        QFETCH(int, width);
        QWidget* view = build(screen);
        QVERIFY(view);
        ShownScreen shown(view, *m_model, QSize(width, 760));
        QTRY_VERIFY(m_f->service.settled());
        // Replies change the widgets, and their new layout comes through posted events that can
        // post more. A few rounds let the geometry settle before it is measured.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // Saved before the checks, so a failing row leaves its picture too.
        shown.save(QStringLiteral("narrow-%1-%2").arg(screen).arg(width));
        QWidget* window = shown.frame;
        // Nothing on the screen may ask for more width than the window has.
        QCOMPARE(window->width(), width);
        // Every misfit is collected first, so one run names them all instead of stopping at the
        // first.
        QStringList outside;
        for (auto* button : view->findChildren<QAbstractButton*>()) {
            // A control hidden within the window may hold a position that was never laid out.
            if (!button->isVisibleTo(window))
                continue;
            const QRect box(button->mapTo(window, QPoint(0, 0)), button->size());
            // QRect::right() is left + width - 1. In a window of 300 a button at 260 that is 40
            // wide ends at 299 and passes, and one of 41 ends at 300 and fails. Only the sides are
            // checked, as content may run on below the window.
            if (box.left() < 0 || box.right() >= window->width())
                outside << QStringLiteral("%1 \"%2\" %3..%4")
                               .arg(QString::fromLatin1(button->metaObject()->className()),
                                    button->text() + button->accessibleName())
                               .arg(box.left())
                               .arg(box.right());
        }
        for (auto* label : view->findChildren<QLabel*>()) {
            // Wrapped labels may break their text over lines, and the text of a rich label is its
            // markup, so the width of one line says nothing about either.
            if (!label->isVisibleTo(window) || label->wordWrap() || label->text().isEmpty() ||
                label->textFormat() == Qt::RichText)
                continue;
            const QRect box(label->mapTo(window, QPoint(0, 0)), label->size());
            // Measures the text the label holds now, so a name that is too long passes only if the
            // label's own text was shortened. The extra pixel allows for rounding.
            const bool fits =
                label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width() + 1;
            if (box.left() < 0 || box.right() >= window->width() || !fits)
                outside << QStringLiteral("label \"%1\" %2..%3")
                               .arg(label->text())
                               .arg(box.left())
                               .arg(box.right());
        }
        QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    }
};

QUIB_TEST_MAIN(TestNarrowScreens)
#include "tst_narrowscreens.moc"

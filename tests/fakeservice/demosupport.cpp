/*
 * Answers the support chat, support code and connection check requests from state held in memory.
 * The constructor registers a handler for each endpoint on the FakeService, and most of them
 * capture this, so the routes must be cleared before the object goes away. Sending a message or
 * asking for a person only schedules an answer; no timer runs, and the answer joins the chat with
 * the first chat request at or after its due time. Check reports are built anew from the two
 * repair flags and carry the epoch that a repair has to quote.
 */
#include "demosupport.h"

#include <QJsonDocument>
#include <QRandomGenerator>

namespace {

QByteArray compact(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The pattern has no zone part, so the Z that marks UTC is appended by hand; milliseconds are
// dropped.
QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + u'Z';
}

QJsonObject finding(const QString& name, bool ok, const QString& detail, const QString& fix = {},
                    const QString& action = {})
{
    QJsonObject o{
        {QStringLiteral("name"), name}, {QStringLiteral("ok"), ok}, {QStringLiteral("detail"), detail}};
    // Empty texts leave their key out of the object instead of sending an empty string.
    if (!fix.isEmpty())
        o[QStringLiteral("fix")] = fix;
    if (!action.isEmpty())
        o[QStringLiteral("action")] = action;
    return o;
}

} // namespace

DemoSupport::DemoSupport(FakeService& service, QObject* parent) : QObject(parent), m_service(service)
{
    using Reply = FakeService::Reply;
    using Request = FakeService::Request;
    addMessage(QStringLiteral("assistant"),
               QStringLiteral(
                   "Здравствуйте! Я помощник QUIB. Инструкции: https://quib.example/help — спрашивайте."));

    m_service.on(Endpoints::supportChat, [this](const Request&) { return Reply::json(chat()); });
    m_service.on(Endpoints::supportSend, [this](const Request& r) {
        const QString text =
            QJsonDocument::fromJson(r.body).object().value(QStringLiteral("text")).toString();
        addMessage(QStringLiteral("user"), text);
        // The reply carries only the message just stored; the answer reaches the client through a
        // later chat request.
        const QJsonObject sent{{QStringLiteral("messages"), QJsonArray{m_messages.last()}}};
        // A new message overwrites an answer that is still waiting. Messages at 0 s and 3 s
        // therefore get one answer between them, due at 7 s.
        m_answerAt = QDateTime::currentDateTimeUtc().addSecs(4);
        m_pendingAnswer = m_human
                              ? QStringLiteral("Сотрудник посмотрел журнал: попробуйте сервер в Нидерландах.")
                              : QStringLiteral("Понял. Попробуйте «Проверить и починить» в настройках — "
                                               "обычно это помогает за минуту.");
        return Reply::json(compact(sent));
    });
    m_service.on(Endpoints::supportHuman, [this](const Request&) {
        // Nothing resets this flag, so later answers carry the staff role. An assistant answer
        // still waiting is replaced below and never shown.
        m_human = true;
        m_answerAt = QDateTime::currentDateTimeUtc().addSecs(6);
        m_pendingAnswer = QStringLiteral("Здравствуйте, я Анна из поддержки QUIB. Уже смотрю ваш вопрос.");
        return Reply::json(R"({"ok":true})");
    });
    m_service.on(Endpoints::supportCode, [](const Request&) {
        // The lower bound keeps the code at six digits without padding; bounded() leaves out its
        // upper end.
        const int code = QRandomGenerator::global()->bounded(100000, 999999);
        return Reply::json(compact(QJsonObject{{QStringLiteral("code"), QString::number(code)},
                                               {QStringLiteral("expiresIn"), 600}}));
    });

    m_service.on(Endpoints::doctor, [this](const Request&) {
        Reply r = Reply::json(report());
        r.delayMs = 1500;
        return r;
    });
    m_service.on(Endpoints::doctorFix, [this](const Request& r) {
        const QJsonObject body = QJsonDocument::fromJson(r.body).object();
        // Epochs start at 1, and a missing or non-numeric one reads as 0, which never matches.
        // After a repair made with epoch 1 the state is at 2, so a second repair quoting 1 gets
        // the 409 and changes nothing.
        if (body.value(QStringLiteral("epoch")).toInteger() != m_epoch)
            return Reply::json(R"({"error":"Состояние изменилось"})", 409);
        const QString action = body.value(QStringLiteral("action")).toString();
        bool fixed = false;
        if (action == QStringLiteral("dns")) {
            m_dnsFixed = fixed = true;
        } else if (action == QStringLiteral("mtu")) {
            m_mtuFixed = fixed = true;
        }
        // Moves on even when the action is unknown and nothing was fixed. It has to come before
        // report(), so that the report sent back holds the epoch the next repair needs.
        ++m_epoch;
        QJsonObject result{{QStringLiteral("fixed"), fixed}};
        result[QStringLiteral("report")] = QJsonDocument::fromJson(report()).object();
        Reply reply = Reply::json(compact(result));
        reply.delayMs = 1000;
        return reply;
    });
}

void DemoSupport::addMessage(const QString& role, const QString& body)
{
    m_messages.append(QJsonObject{{QStringLiteral("id"), m_nextId++},
                                  {QStringLiteral("role"), role},
                                  {QStringLiteral("body"), body},
                                  {QStringLiteral("at"), nowText()}});
}

QByteArray DemoSupport::chat()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Delivers a due answer before the reply is built, so the message and the end of typing arrive
    // together. Clearing the time afterwards keeps the next request from adding the same answer
    // again.
    if (m_answerAt.isValid() && now >= m_answerAt) {
        addMessage(m_human ? QStringLiteral("staff") : QStringLiteral("assistant"), m_pendingAnswer);
        m_answerAt = QDateTime();
    }
    QJsonObject o{{QStringLiteral("enabled"), true},
                  {QStringLiteral("messages"), m_messages},
                  {QStringLiteral("typing"), m_answerAt.isValid()}};
    if (m_human)
        o[QStringLiteral("human")] = QJsonObject{{QStringLiteral("requested"), true}};
    return compact(o);
}

QByteArray DemoSupport::report() const
{
    // The DNS and tunnel rows follow their repair flags; the network and server rows are always
    // fine.
    QJsonArray findings{
        finding(QStringLiteral("Сеть"), true, QStringLiteral("Wi-Fi, шлюз отвечает за 3 мс")),
        finding(QStringLiteral("Адреса сайтов"), m_dnsFixed,
                m_dnsFixed ? QStringLiteral("Ответы приходят через туннель")
                           : QStringLiteral("DNS провайдера подменяет ответы"),
                QStringLiteral("Включите защищённый DNS"), QStringLiteral("dns")),
        finding(QStringLiteral("Сервер"), true, QStringLiteral("Нидерланды, 42 мс")),
        finding(QStringLiteral("Туннель"), m_mtuFixed,
                m_mtuFixed ? QStringLiteral("Пакеты проходят целиком")
                           : QStringLiteral("Крупные пакеты теряются"),
                QStringLiteral("Уменьшить размер пакета"), QStringLiteral("mtu")),
    };
    const bool clean = m_dnsFixed && m_mtuFixed;
    QJsonObject o{{QStringLiteral("findings"), findings},
                  {QStringLiteral("summary"),
                   clean ? QStringLiteral("Всё в порядке") : QStringLiteral("Найдены проблемы")},
                  {QStringLiteral("epoch"), m_epoch}};
    if (!clean)
        o[QStringLiteral("problem")] = QStringLiteral("dns");
    return compact(o);
}

/*
 * Builds the rows of the advanced block and supplies their option lists and subtitles. Pickers and
 * toggles get a pair of functions: one reads a field from the model's current settings, the other
 * hands AppModel::update a small change to that same field. An option's key is what gets stored,
 * as it is, except for the port, which is a number in the settings and text in the picker. The DNS
 * and multi-hop rows only show a summary here and open a view of their own.
 */
#include "advancedsettings.h"

#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstoggle.h"
#include "model/appmodel.h"
#include "settings/dividedrows.h"
#include "settings/dnsview.h"
#include "settings/livelink.h"
#include "settings/multihopview.h"
#include "settings/overridesview.h"

#include <QVBoxLayout>

#include <limits>

namespace CensorshipMethod {
// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid; the other option lists work the same way.
const QList<QuibChoiceOption>& shortList()
{
    static const QList<QuibChoiceOption> list{
        {QString(), QStringLiteral("Авто")},
        {QStringLiteral("awg"), QStringLiteral("AmneziaWG")},
        {QStringLiteral("hy2"), QStringLiteral("Hysteria 2")},
        {QStringLiteral("reality"), QStringLiteral("REALITY")},
        {QStringLiteral("xhttp"), QStringLiteral("XHTTP")},
    };
    return list;
}
} // namespace CensorshipMethod

namespace AwgPort {
const QList<QuibChoiceOption>& options()
{
    // Keys are plain decimal text, the form QString::number gives for the stored port: 51820 reads
    // back as "51820". A key written any other way, such as "053", would not equal the text of its
    // own port.
    static const QList<QuibChoiceOption> list{
        {QStringLiteral("0"), QStringLiteral("Авто")},
        {QStringLiteral("51820"), QStringLiteral("51820")},
        {QStringLiteral("53"), QStringLiteral("53 · DNS")},
        {QStringLiteral("123"), QStringLiteral("123 · NTP")},
        {QStringLiteral("4500"), QStringLiteral("4500 · IPsec")},
        {QStringLiteral("55555"), QStringLiteral("55555")},
    };
    return list;
}

qint64 parse(const QString& key)
{
    // toLongLong forgives white space around the digits; a key with any is no port.
    bool ok = false;
    const qint64 port = key.toLongLong(&ok);
    // "53" gives 53. " 53" also converts to 53, but trimming leaves 2 characters of 3, so the
    // result is 0. That is also the value of the automatic option, so unreadable text selects it.
    return ok && key.trimmed().size() == key.size() ? port : 0;
}
} // namespace AwgPort

namespace AdvancedTexts {
const QList<QuibChoiceOption>& ipModes()
{
    // These keys go into tunnel.ipMode unchanged, so renaming one changes what is stored, not just
    // what is shown.
    static const QList<QuibChoiceOption> list{
        {QStringLiteral("auto"), QStringLiteral("Авто")},
        {QStringLiteral("both"), QStringLiteral("IPv4 и IPv6")},
        {QStringLiteral("ipv4"), QStringLiteral("Только IPv4")},
        {QStringLiteral("ipv6"), QStringLiteral("Сначала IPv6")},
    };
    return list;
}

const QList<QuibChoiceOption>& dpiModes()
{
    static const QList<QuibChoiceOption> list{
        {QStringLiteral("off"), QStringLiteral("Выкл")},
        {QStringLiteral("fragment"), QStringLiteral("Фрагменты")},
        {QStringLiteral("strong"), QStringLiteral("Усиленный")},
    };
    return list;
}

QString dnsSubtitle(const TunnelSettings& tunnel)
{
    // Starts as the raw id, so an id that is not among the resolvers still has something to show.
    QString title = tunnel.dns;
    for (const DnsView::Resolver& r : DnsView::resolvers()) {
        if (r.id == tunnel.dns) {
            title = r.title;
            break;
        }
    }
    // The value is tested as a whole: which blockers are on makes no difference to the text. The
    // suffix is looked up apart from the title, so it needs no entry per resolver.
    if (tunnel.dnsBlock != 0)
        return L(title) + L(QStringLiteral(" · блокировщики включены"));
    return L(title);
}

QString multihopSummary(const QString& multihop)
{
    if (multihop == u"always")
        return QStringLiteral("Всегда · через сервер входа");
    if (multihop == u"auto")
        return QStringLiteral("При необходимости");
    // Any value other than the two above, the empty one included, reads as switched off.
    return QStringLiteral("Выключен");
}
} // namespace AdvancedTexts

AdvancedSettings::AdvancedSettings(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    // The row functions outlive this constructor, so they capture this pointer by value rather
    // than a reference to a local; the model must outlive the rows.
    AppModel* m = &m_model;
    // Returns a copy of the tunnel record taken at the time of the call, so a row that asks again
    // sees the settings as they are then.
    const auto tunnel = [m] { return m->settings().tunnel; };

    // The setter copies the key into the change it passes on, so the change does not depend on the
    // setter's own argument staying alive.
    auto* method = SettingsRows::picker(
        QStringLiteral("Протокол подключения"), QStringLiteral("shield.checkered"),
        [tunnel] { return tunnel().method; }, CensorshipMethod::shortList(),
        [m](QString key) { m->update([key](Settings& s) { s.tunnel.method = key; }); });
    method->setObjectName(QStringLiteral("method"));
    // The subtitle is a function because it depends on settings that can change while the row
    // exists. The view is created by the last function when that is called, not along with the
    // row.
    auto* dns = new LiveLink(
        QStringLiteral("DNS в туннеле"), [tunnel] { return AdvancedTexts::dnsSubtitle(tunnel()); },
        QStringLiteral("server.rack"), [m] { return new DnsView(*m); });
    dns->setObjectName(QStringLiteral("dns"));
    auto* multihop = new LiveLink(
        QStringLiteral("Многократный переход"),
        [tunnel] { return AdvancedTexts::multihopSummary(tunnel().multihop); },
        QStringLiteral("arrow.triangle.branch"), [m] { return new MultihopView(*m); });
    multihop->setObjectName(QStringLiteral("multihop"));
    auto* pq = SettingsRows::toggle(
        QStringLiteral("Квантово-устойчивый туннель"),
        QStringLiteral("Шифрование ML-KEM-768: записанный трафик не расшифровать и квантовым компьютером"),
        QStringLiteral("atom"), [tunnel] { return tunnel().pq; },
        [m](bool on) { m->update([on](Settings& s) { s.tunnel.pq = on; }); });
    pq->setObjectName(QStringLiteral("pq"));
    auto* port = SettingsRows::picker(
        QStringLiteral("Порт AmneziaWG"), QStringLiteral("number.square.fill"),
        [tunnel] { return QString::number(tunnel().awgPort); }, AwgPort::options(),
        [m](QString key) {
            // Converted before the update, so the change carries just the number: "4500" is stored
            // as 4500, and the getter above turns it back into "4500".
            const qint64 value = AwgPort::parse(key);
            m->update([value](Settings& s) { s.tunnel.awgPort = value; });
        });
    port->setObjectName(QStringLiteral("awgPort"));
    auto* ipMode = SettingsRows::picker(
        QStringLiteral("Протокол IP"), QStringLiteral("number"), [tunnel] { return tunnel().ipMode; },
        AdvancedTexts::ipModes(),
        [m](QString key) { m->update([key](Settings& s) { s.tunnel.ipMode = key; }); });
    ipMode->setObjectName(QStringLiteral("ipMode"));
    auto* mux = SettingsRows::toggle(
        QStringLiteral("Мультиплекс"), QStringLiteral("Меньше рукопожатий, быстрее старт"),
        QStringLiteral("arrow.triangle.merge"), [tunnel] { return tunnel().mux; },
        [m](bool on) { m->update([on](Settings& s) { s.tunnel.mux = on; }); });
    mux->setObjectName(QStringLiteral("mux"));
    // The order in this list is the order on screen, whatever the order in which the rows were
    // made above.
    column->addWidget(SettingsRows::section(
        QStringLiteral("Подключение"), QStringLiteral("point.3.connected.trianglepath.dotted"),
        QStringLiteral("Меняйте, только если знаете зачем: QUIB сам подбирает эти значения. Применяется при "
                       "следующем подключении"),
        dividedRows({method, dns, multihop, pq, port, ipMode, mux})));

    auto* dpi = SettingsRows::picker(
        QStringLiteral("Фрагментация"), QStringLiteral("scissors"), [tunnel] { return tunnel().dpi; },
        AdvancedTexts::dpiModes(),
        [m](QString key) { m->update([key](Settings& s) { s.tunnel.dpi = key; }); });
    dpi->setObjectName(QStringLiteral("dpi"));
    column->addWidget(
        SettingsRows::section(QStringLiteral("Пакеты"), QStringLiteral("scissors"), std::nullopt, {dpi}));

    // The subtitle is fixed, so a plain link is enough here. This view takes the model's core,
    // unlike the DNS and multi-hop views, which take the model itself.
    auto* overrides = SettingsRows::link(QStringLiteral("Переопределение IP-адресов"),
                                         QStringLiteral("Свои адреса серверов, если обычные недоступны"),
                                         QStringLiteral("arrow.left.arrow.right"),
                                         [m] { return new OverridesView(m->core()); });
    overrides->setObjectName(QStringLiteral("overrides"));
    column->addWidget(SettingsRows::section(QStringLiteral("Свои серверы"), QStringLiteral("link"),
                                            std::nullopt, {overrides}));
}

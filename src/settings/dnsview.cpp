/*
 * Builds the screen's controls once, over closures that read and write the model's settings, so no
 * control holds a setting itself. A user's change goes through AppModel::update; when the model
 * then emits settingsChanged, follow() refreshes the controls and settles whether the blockers are
 * locked. The resolver row and the lock both depend on the stored resolver id, while the category
 * switches share one bit mask.
 */
#include "dnsview.h"

#include "core/l10n.h"
#include "design/controls/quibtextlabel.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingspicker.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingstoggle.h"
#include "model/appmodel.h"
#include "settings/liverow.h"
#include "settings/sectionnote.h"
#include "settings/settingsframe.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace {
struct DnsLook
{
    // Used by follow() while the user's own resolver is stored; otherwise the opacity is 1.0.
    double lockedOpacity = 0.5;
};

// Joins the option ids, one per line, into a string that changes when the set or order of options
// does. With "custom" stored the key gains a fifth line, which tells the LiveRow that its picker
// is out of date.
QString optionsKey(const QList<QuibChoiceOption>& options)
{
    QStringList keys;
    for (const QuibChoiceOption& o : options)
        keys << o.key;
    return keys.join(u'\n');
}
} // namespace

const QList<DnsView::Resolver>& DnsView::resolvers()
{
    static const QList<Resolver> list{
        {QStringLiteral("cloudflare"), QStringLiteral("Cloudflare")},
        {QStringLiteral("google"), QStringLiteral("Google")},
        {QStringLiteral("quad9"), QStringLiteral("Quad9")},
        {QStringLiteral("adguard"), QStringLiteral("AdGuard")},
    };
    return list;
}

QList<QuibChoiceOption> DnsView::options(const QString& current)
{
    QList<QuibChoiceOption> out;
    for (const Resolver& r : resolvers())
        out.append({r.id, r.title});
    // Without this entry a stored "custom" would match none of the picker's options. Once a named
    // resolver is stored, the next call leaves it out again.
    if (current == customId)
        out.append({customId, QStringLiteral("Свой")});
    return out;
}

const QList<DnsView::Category>& DnsView::categories()
{
    static const QList<Category> list{
        {DnsBlock::ads, QStringLiteral("Реклама"), QStringLiteral("megaphone.fill")},
        {DnsBlock::trackers, QStringLiteral("Трекеры"), QStringLiteral("eye.slash.fill")},
        {DnsBlock::malware, QStringLiteral("Вредоносное и фишинг"), QStringLiteral("ladybug.fill")},
        {DnsBlock::gambling, QStringLiteral("Азартные игры"), QStringLiteral("suit.club.fill")},
        {DnsBlock::adult, QStringLiteral("Для взрослых"), QStringLiteral("18.circle.fill")},
        {DnsBlock::social, QStringLiteral("Соцсети"), QStringLiteral("bubble.left.and.bubble.right.fill")},
    };
    return list;
}

// Works on the one bit and leaves the rest of the mask as it was. For a block whose value is 2, a
// mask of 5 becomes 7 when switched on, and 7 goes back to 5 when switched off.
qint64 DnsView::withCategory(qint64 mask, DnsBlock block, bool on)
{
    const auto bit = static_cast<qint64>(block);
    return on ? (mask | bit) : (mask & ~bit);
}

DnsView::DnsView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.frame = new SettingsFrame(QStringLiteral("DNS в туннеле"), this);
    outer->addWidget(m_parts.frame);
    setWindowTitle(m_parts.frame->windowTitle());
    QVBoxLayout* column = m_parts.frame->column();

    // The closures below outlive this constructor, so they capture this pointer by value and read
    // the settings afresh at each call.
    AppModel* m = &m_model;
    const auto dns = [m] { return m->settings().tunnel.dns; };
    // The first function gives the key of the current options, the second builds a picker for
    // them. Choosing between two named resolvers leaves the key as it is; moving to or from
    // "custom" changes it.
    m_parts.resolver =
        new LiveRow([dns] { return optionsKey(options(dns())); },
                    [m, dns]() -> QWidget* {
                        return SettingsRows::picker(
                            QStringLiteral("DNS"), QStringLiteral("server.rack"), dns, options(dns()),
                            [m](QString id) { m->update([id](Settings& s) { s.tunnel.dns = id; }); });
                    });
    m_parts.resolver->setObjectName(QStringLiteral("resolver"));
    column->addWidget(SettingsRows::section(
        QStringLiteral("Резолвер"), QStringLiteral("server.rack"),
        QStringLiteral("Запросы идут внутри туннеля — провайдер их не видит."), {m_parts.resolver}));

    // Each switch computes its value inside the change, from the mask the model holds
    // when the write starts, so quick flips of two categories both count.
    m_parts.all = SettingsRows::toggle(
        QStringLiteral("Все"), QStringLiteral("Все категории сразу"), QStringLiteral("checklist"),
        [m] { return m->settings().tunnel.dnsBlock == allMask; },
        [m](bool on) { m->update([on](Settings& s) { s.tunnel.dnsBlock = on ? allMask : 0; }); });
    // The switch above is on only when the mask equals 63, so clearing a single category turns it
    // off too, and switching it off writes 0.
    m_parts.all->setObjectName(QStringLiteral("all"));
    QList<QWidget*> rows{m_parts.all};
    for (const Category& c : categories()) {
        const DnsBlock block = c.block;
        auto* row = SettingsRows::toggle(
            c.title, QString(), c.icon,
            [m, block] { return dnsblock::holds(m->settings().tunnel.dnsBlock, block); },
            [m, block](bool on) {
                m->update([block, on](Settings& s) {
                    s.tunnel.dnsBlock = withCategory(s.tunnel.dnsBlock, block, on);
                });
            });
        m_parts.categories.append(row);
        // The "all" row is already in the list, so each category brings its own divider in front
        // and none is left at the end.
        rows << SettingsRows::divider() << row;
    }
    m_parts.blockers = SettingsRows::section(QStringLiteral("DNS-блокировщики"),
                                             QStringLiteral("hand.raised.fill"), blockersNote, rows);
    m_parts.blockersNote = sectionNote(m_parts.blockers);
    // The section takes ownership of the effect. follow() casts the section's effect back to this
    // type without a check, so a different kind of effect must not be set here.
    auto* dim = new QGraphicsOpacityEffect(m_parts.blockers);
    dim->setEnabled(false);
    m_parts.blockers->setGraphicsEffect(dim);
    column->addWidget(m_parts.blockers);
    column->addStretch(1);

    connect(&m_model, &AppModel::settingsChanged, this, &DnsView::follow);
    // The signal reports later changes only; this first call sets the initial lock and note, and
    // needs the parts built above.
    follow();
}

// Reads the enabled state that follow() sets, so there is no second flag to keep in step.
bool DnsView::blockersLocked() const
{
    return !m_parts.blockers->isEnabled();
}

void DnsView::follow()
{
    // Runs on every settings change, whichever setting it was, so each step here has to be
    // repeatable.
    SettingsRows::refresh(this);
    const bool custom = m_model.settings().tunnel.dns == customId;
    m_parts.blockers->setEnabled(!custom);
    // The dimming costs a layer of its own; it is on only while locked.
    auto* dim = static_cast<QGraphicsOpacityEffect*>(m_parts.blockers->graphicsEffect());
    dim->setOpacity(custom ? DnsLook().lockedOpacity : 1.0);
    dim->setEnabled(custom);
    if (m_parts.blockersNote)
        m_parts.blockersNote->setText(L(custom ? customNote : blockersNote));
}

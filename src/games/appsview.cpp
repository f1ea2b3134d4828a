#include "appsview.h"

#include "iconcache.h"
#include "remoteicon.h"
#include "retire.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/kit/settingsswitch.h"
#include "screen/screenparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

AppsView::AppsView(Core& core, IconCache& icons, QWidget* parent) : QWidget(parent), m_core(core), m_icons(icons)
{
    m_frame = TitledFrame::fill(this, L(titleText));
    QVBoxLayout* column = m_frame->column();
    column->setSpacing(m_look.blockSpacing);

    m_headline = footnoteLine(QString());
    column->addWidget(m_headline);

    m_errorLine = SettingsRows::errorText(std::nullopt);
    column->addWidget(m_errorLine);

    m_search = new CapsuleField(L(searchText));
    m_searchEdit = m_search->edit();
    connect(m_searchEdit, &QLineEdit::textChanged, this, [this] { render(); });
    column->addWidget(m_search);

    auto* groups = new QWidget;
    m_groupsHolder = new QVBoxLayout(groups);
    m_groupsHolder->setContentsMargins(0, 0, 0, 0);
    m_groupsHolder->setSpacing(m_look.blockSpacing);
    column->addWidget(groups);

    m_spinnerRow = new QWidget;
    auto* spinnerRow = new QHBoxLayout(m_spinnerRow);
    spinnerRow->setContentsMargins(0, m_look.spinnerTop, 0, 0);
    spinnerRow->setSpacing(m_look.spinnerGap);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new SpinnerWheel(m_look.spinner));
    spinnerRow->addWidget(new QuibTextLabel(L(loadingText), QuibFont::footnote(), QuibTextLabel::hintRole));
    spinnerRow->addStretch(1);
    column->addWidget(m_spinnerRow);

    m_nothing = footnoteLine(L(nothingText));
    column->addWidget(m_nothing);

    render();
}

QString AppsView::query() const
{
    return m_searchEdit->text();
}

void AppsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    detach(load());
}

void AppsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        delete std::exchange(m_loading, nullptr);
}

QCoro::Task<> AppsView::load()
{
    QPointer<AppsView> self(this);
    delete std::exchange(m_loading, new QObject(this));
    QPointer<QObject> token(m_loading);
    const auto first = co_await attemptRead<DesktopAppsBody>(m_core, QStringLiteral("/api/apps"), readTimeout);
    if (!self || !token)
        co_return;
    if (first.value)
        apply(*first.value);
    else
        m_error = first.failure;
    render();
    // Then a fresh scan, quietly: its failure leaves what is shown.
    const auto fresh = co_await attemptRead<std::optional<DesktopAppsBody>>(
        m_core, QStringLiteral("/api/apps?refresh=1"), refreshTimeout);
    if (!self || !token || !fresh.value || !*fresh.value)
        co_return;
    apply(**fresh.value);
    m_error.reset();
    render();
}

void AppsView::apply(const DesktopAppsBody& body)
{
    m_apps = body.apps;
    m_active = body.active;
    m_loaded = true;
}

QCoro::Task<> AppsView::set(QString id, bool on)
{
    QSet<QString> ids = m_pending.value_or([this] {
        const QStringList chosen = AppsRules::chosenIds(m_apps);
        return QSet<QString>(chosen.begin(), chosen.end());
    }());
    if (on)
        ids.insert(id);
    else
        ids.remove(id);
    m_pending = ids;
    ++m_writesOut;
    DirectApps body{QStringList(ids.begin(), ids.end())};
    body.direct.sort();
    co_await write(std::move(body));
}

QCoro::Task<> AppsView::write(DirectApps body)
{
    QPointer<AppsView> self(this);
    const auto reply = co_await attempt<DesktopAppsBody>(m_core, QStringLiteral("POST"), QStringLiteral("/api/apps"),
                                                         std::move(body), writeTimeout);
    if (!self)
        co_return;
    // Once no write is out, the next flip starts from the list on screen again.
    if (--m_writesOut == 0)
        m_pending.reset();
    if (reply.value) {
        m_apps = reply.value->apps;
        m_active = reply.value->active;
        m_error.reset();
    } else {
        m_error = reply.failure;
    }
    render();
}

void AppsView::render()
{
    m_headline->setText(L(AppsRules::headline(int(AppsRules::chosenIds(m_apps).size()), m_active)));
    m_errorLine->setText(m_error);
    m_search->setVisible(m_apps.size() >= m_look.searchFrom);
    renderGroups();
    m_spinnerRow->setVisible(!m_loaded && !m_error);
    m_nothing->setVisible(m_loaded && !m_apps.isEmpty() && AppsRules::shown(m_apps, query()).isEmpty());
}

void AppsView::renderGroups()
{
    const QList<AppsRules::Group> groups = AppsRules::groups(AppsRules::shown(m_apps, query()));
    QStringList key;
    for (const AppsRules::Group& g : groups) {
        QStringList rows;
        for (const DesktopApp& a : g.apps)
            rows.append(QStringList{a.id, a.name, AppsRules::detail(a), a.direct ? QStringLiteral("1") : QString(),
                                    a.icon ? QStringLiteral("i") : QString(), a.kind}
                            .join(u'\x1f'));
        key.append(g.kind + u'\x1e' + rows.join(u'\x1e'));
    }
    if (key == m_sectionsShown)
        return;
    m_sectionsShown = key;
    for (SettingsSection* s : std::exchange(m_sections, {}))
        retire(s);
    for (const AppsRules::Group& g : groups) {
        std::optional<QString> note;
        if (g.kind == QStringLiteral("trading"))
            note = tradingNote;
        auto* section = SettingsRows::section(AppsRules::kindTitle(g.kind), AppsRules::kindIcon(g.kind), note);
        section->setProperty("kind", g.kind);
        for (qsizetype i = 0; i < g.apps.size(); ++i) {
            if (i > 0)
                section->addRow(SettingsRows::divider());
            section->addRow(row(g.apps.at(i)));
        }
        m_groupsHolder->addWidget(section);
        m_sections.append(section);
    }
}

QWidget* AppsView::row(const DesktopApp& app)
{
    auto* row = new QWidget;
    row->setObjectName(app.id);
    row->setProperty("appId", app.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(m_look.rowPadX, m_look.rowPadY, m_look.rowPadX, m_look.rowPadY);
    line->setSpacing(m_look.rowSpacing);
    std::optional<QString> path;
    if (app.icon)
        path = IconCache::appPath(app.id);
    const QString fallback =
        app.kind == QStringLiteral("trading") ? QStringLiteral("chart.line.uptrend.xyaxis") : QStringLiteral("app.fill");
    line->addWidget(new RemoteIcon(path, fallback, m_icons));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(m_look.lineSpacing);
    auto* name = new QuibTextLabel(app.name, QuibFont::body(), QuibTextLabel::textRole);
    name->setObjectName(QStringLiteral("name"));
    name->setTextFormat(Qt::PlainText);
    name->setWordWrap(true);
    texts->addWidget(name);
    const QString detail = AppsRules::detail(app);
    if (!detail.isEmpty()) {
        auto* sub = new QuibTextLabel(detail, QuibFont::caption(), QuibTextLabel::hintRole);
        sub->setObjectName(QStringLiteral("detail"));
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        texts->addWidget(sub);
    }
    line->addLayout(texts, 1);
    auto* toggle = new SettingsSwitch(app.direct);
    toggle->setAccessibleName(app.name);
    const QString id = app.id;
    connect(toggle, &SettingsSwitch::flipRequested, this, [this, id](bool wanted) {
        detach(set(id, wanted));
    });
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return row;
}

QString AppsView::headlineShown() const
{
    return m_headline->text();
}

QString AppsView::errorShown() const
{
    return m_errorLine->isVisibleTo(this) ? m_errorLine->text() : QString();
}

bool AppsView::searchShown() const
{
    return m_search->isVisibleTo(this);
}

bool AppsView::spinnerShown() const
{
    return m_spinnerRow->isVisibleTo(this);
}

QString AppsView::nothingShown() const
{
    return m_nothing->isVisibleTo(this) ? m_nothing->text() : QString();
}

QStringList AppsView::sectionsShown() const
{
    QStringList out;
    for (SettingsSection* s : m_sections) {
        const QString kind = s->property("kind").toString();
        QStringList rows;
        for (QWidget* r : s->findChildren<QWidget*>()) {
            if (!r->property("appId").isValid())
                continue;
            auto* name = r->findChild<QLabel*>(QStringLiteral("name"));
            auto* detail = r->findChild<QLabel*>(QStringLiteral("detail"));
            auto* sw = r->findChild<SettingsSwitch*>();
            rows.append(name->text() + u':' + (detail ? detail->text() : QString()) + u':' +
                        (sw->isOn() ? QStringLiteral("on") : QStringLiteral("off")));
        }
        out.append(QStringList{AppsRules::kindTitle(kind), AppsRules::kindIcon(kind),
                               kind == QStringLiteral("trading") ? QStringLiteral("note") : QStringLiteral("-"),
                               rows.join(u',')}
                       .join(u'|'));
    }
    return out;
}

SettingsSwitch* AppsView::switchOf(const QString& id) const
{
    for (SettingsSection* s : m_sections)
        for (QWidget* r : s->findChildren<QWidget*>())
            if (r->property("appId").toString() == id)
                return r->findChild<SettingsSwitch*>();
    return nullptr;
}

RemoteIcon* AppsView::iconOf(const QString& id) const
{
    for (SettingsSection* s : m_sections)
        for (QWidget* r : s->findChildren<QWidget*>())
            if (r->property("appId").toString() == id)
                return r->findChild<RemoteIcon*>();
    return nullptr;
}

#include "connectionsview.h"

#include "core/core.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "model/appmodel.h"
#include "screen/pollloop.h"
#include "routes.h"
#include "platform/bytes.h"
#include "screen/screenparts.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
struct ConnRowLook
{
    int padX = 14, padY = 9, spacing = 10, lineSpacing = 2, dividerIndent = 14;
};

bool tunnelUp(const AppModel& model)
{
    return model.vpn() == VpnStatus::connected || model.vpn() == VpnStatus::reasserting;
}
} // namespace

ConnectionsView::ConnectionsView(AppModel& model, Core& core, QWidget* parent)
    : QWidget(parent), m_model(model), m_core(core)
{
    const ScreenLook look;
    m_frame = TitledFrame::fill(this, L(titleText));

    m_failure = SettingsRows::errorText(failedText);
    m_frame->column()->addWidget(m_failure);
    m_header = footnoteLine(QString());
    m_frame->column()->addWidget(m_header);
    m_card = new QuibGlassSurface(look.cardRadius, QuibGlass{});
    m_cardRows = new QVBoxLayout(m_card);
    m_cardRows->setContentsMargins(0, 4, 0, 4);
    m_cardRows->setSpacing(0);
    m_frame->column()->addWidget(m_card);

    m_poll = new PollLoop(
        period, [this] { return load(); }, this);
    connect(&model, &AppModel::vpnChanged, this, &ConnectionsView::refresh);
    refresh();
}

QString ConnectionsView::routeLabel(const QString& route)
{
    return Routes::connectionsLabel(route);
}

QString ConnectionsView::title(const ActiveConn& conn)
{
    return conn.host.isEmpty() ? conn.addr : conn.host;
}

QString ConnectionsView::detail(const ActiveConn& conn)
{
    QString out;
    if (!conn.host.isEmpty())
        out += conn.addr;
    out += u':' + QString::number(conn.port);
    if (conn.network == QLatin1String("udp"))
        out += QStringLiteral(" · UDP");
    out += QStringLiteral(" · ↑ ") + bytes(conn.up) + QStringLiteral(" ↓ ") + bytes(conn.down);
    return out;
}

void ConnectionsView::setSleeper(NoticeWait::Sleeper sleeper)
{
    m_poll->setSleeper(std::move(sleeper));
}

bool ConnectionsView::polling() const
{
    return m_poll->running();
}

void ConnectionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_poll->start();
}

void ConnectionsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_poll->stop();
}

QCoro::Task<> ConnectionsView::load()
{
    QPointer<ConnectionsView> self(this);
    const std::optional<QByteArray> body = co_await m_core.data(QStringLiteral("/api/connections"), timeout);
    if (!self)
        co_return;
    if (!body) {
        setList(m_list, true);
        co_return;
    }
    try {
        ConnectionsBody reply = decodeConnections(*body);
        setList(reply.connections.value_or(QList<ActiveConn>{}), false);
    } catch (const DecodeError&) {
        setList(m_list, true);
    }
}

void ConnectionsView::setList(std::optional<QList<ActiveConn>> list, bool failed)
{
    const bool same = list == m_list;
    m_list = std::move(list);
    m_failed = failed;
    if (!same)
        fillRows();
    refresh();
}

void ConnectionsView::fillRows()
{
    const QList<ActiveConn> list = m_list.value_or(QList<ActiveConn>{});
    // Rows are identified by position: keep the ones there are, repaint only those
    // whose connection changed.
    while (m_rows.size() > list.size())
        delete m_rows.takeLast();
    while (m_rows.size() < list.size()) {
        auto* row = new ConnRow(m_card);
        m_cardRows->addWidget(row);
        m_rows.append(row);
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        if (m_rows.at(i)->setConn(list.at(i), i > 0))
            ++m_rowUpdates;
}

void ConnectionsView::refresh()
{
    const bool up = tunnelUp(m_model);
    m_failure->setVisible(m_failed && !m_list && up);
    QString header;
    if (!up)
        header = L(tunnelOffText);
    else if (m_list && !m_list->isEmpty())
        header = L(countText, {QString::number(m_list->size())});
    else if (m_list)
        header = L(noneText);
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
    m_card->setVisible(m_list && !m_list->isEmpty());
}

QString ConnectionsView::headerShown() const
{
    return m_header->isVisibleTo(this) ? m_header->text() : QString();
}

bool ConnectionsView::failureShown() const
{
    return m_failure->isVisibleTo(this);
}

bool ConnectionsView::cardShown() const
{
    return m_card->isVisibleTo(this);
}

// ---- row ------------------------------------------------------------------

ConnRow::ConnRow(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QuibTheme::follow(this);
}

bool ConnRow::setConn(const ActiveConn& conn, bool dividerAbove)
{
    if (m_set && conn == m_conn && dividerAbove == m_divider)
        return false;
    m_set = true;
    m_conn = conn;
    m_divider = dividerAbove;
    update();
    return true;
}

QSize ConnRow::sizeHint() const
{
    const ConnRowLook look;
    const QFontMetrics title(QuibFont::subheadline(QFont::DemiBold));
    const QFontMetrics detail(QuibFont::caption());
    return {200, look.padY * 2 + title.height() + look.lineSpacing + detail.height()};
}

void ConnRow::paintEvent(QPaintEvent*)
{
    const ConnRowLook look;
    const QuibPalette& palette = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_divider)
        paintRowDivider(p, rect(), look.dividerIndent);

    const QFont routeFont = QuibFont::footnote();
    const QString route = ConnectionsView::routeLabel(m_conn.route);
    const int routeWidth = QFontMetrics(routeFont).horizontalAdvance(route);
    const QRect inner = rect().adjusted(look.padX, look.padY, -look.padX, -look.padY);
    const QRect routeRect(inner.right() - routeWidth + 1, inner.top(), routeWidth, inner.height());
    const int textWidth = std::max(0, inner.width() - routeWidth - look.spacing);

    const QFont titleFont = QuibFont::subheadline(QFont::DemiBold);
    const QFont detailFont = QuibFont::caption();
    const QFontMetrics tm(titleFont), dm(detailFont);
    p.setFont(titleFont);
    p.setPen(palette.text);
    p.drawText(QRect(inner.left(), inner.top(), textWidth, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(ConnectionsView::title(m_conn), Qt::ElideMiddle, textWidth));
    p.setFont(detailFont);
    p.setPen(palette.hint);
    p.drawText(QRect(inner.left(), inner.top() + tm.height() + look.lineSpacing, textWidth, dm.height()),
               Qt::AlignLeft | Qt::AlignVCenter,
               dm.elidedText(ConnectionsView::detail(m_conn), Qt::ElideRight, textWidth));
    p.setFont(routeFont);
    p.setPen(Routes::color(m_conn.route));
    p.drawText(routeRect, Qt::AlignRight | Qt::AlignVCenter, route);
}

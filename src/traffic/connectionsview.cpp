#include "connectionsview.h"

#include "core/core.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblisttext.h"
#include "model/appmodel.h"
#include "traffic/connectionsmodel.h"
#include "screen/pollloop.h"
#include "endpoint.h"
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

// One connection: title and detail line at the leading side, the route at the trailing.
class ConnRows : public QuibListRows
{
public:
    explicit ConnRows(const ConnectionsModel& model) : m_model(model) {}
    bool uniform() const override { return true; }
    int height(const QModelIndex&, int) const override;
    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override;

private:
    const ConnectionsModel& m_model;
    QuibListText m_text;
};

ConnectionsView::ConnectionsView(AppModel& model, Core& core, QWidget* parent)
    : QWidget(parent), m_model(model), m_core(core)
{
    const ScreenLook look;
    m_frame = TitledFrame::fill(this, L(titleText));

    m_failure = SettingsRows::errorText(failedText);
    m_frame->column()->addWidget(m_failure);
    m_header = footnoteLine(QString());
    m_frame->column()->addWidget(m_header);
    m_list = new ConnectionsModel(this);
    m_painter = std::make_unique<ConnRows>(*m_list);
    m_rows = new QuibList;
    m_rows->setAccessibleName(L(titleText));
    m_rows->setCard(look.cardRadius);
    m_rows->setPadding(4, 4);
    m_rows->setRows(m_painter.get());
    m_rows->setModel(m_list);
    m_frame->column()->addWidget(m_rows);
    connect(m_list, &ConnectionsModel::changed, this, &ConnectionsView::refresh);

    m_poll = new PollLoop(
        period, [this] { return load(); }, this);
    connect(&model, &AppModel::vpnChanged, this, &ConnectionsView::refresh);
    refresh();
}

ConnectionsView::~ConnectionsView()
{
    // The rows' painter goes before the widgets do.
    m_rows->setModel(nullptr);
}

const std::optional<QList<ActiveConn>>& ConnectionsView::list() const
{
    return m_list->list();
}

bool ConnectionsView::failed() const
{
    return m_list->failed();
}

int ConnectionsView::rowUpdates() const
{
    return m_list->rowUpdates();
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
    QString out = endpointText(conn.host, conn.addr, conn.port, conn.network);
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
    std::optional<QByteArray> body = co_await m_core.data(QStringLiteral("/api/connections"), timeout);
    if (!self)
        co_return;
    co_await m_list->take(std::move(body));
}

void ConnectionsView::refresh()
{
    const bool up = tunnelUp(m_model);
    const std::optional<QList<ActiveConn>>& list = m_list->list();
    m_failure->setVisible(m_list->failed() && !list && up);
    QString header;
    if (!up)
        header = L(tunnelOffText);
    else if (list && !list->isEmpty())
        header = L(countText, {QString::number(list->size())});
    else if (list)
        header = L(noneText);
    m_header->setText(header);
    m_header->setVisible(!header.isEmpty());
    m_rows->setVisible(list && !list->isEmpty());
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
    return m_rows->isVisibleTo(this);
}

// ---- row ------------------------------------------------------------------

int ConnRows::height(const QModelIndex&, int) const
{
    const ConnRowLook look;
    const QFontMetrics title(QuibFont::subheadline(QFont::DemiBold));
    const QFontMetrics detail(QuibFont::caption());
    return look.padY * 2 + title.height() + look.lineSpacing + detail.height();
}

void ConnRows::paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const
{
    const ConnRowLook look;
    const QuibPalette& palette = QuibTheme::shared().palette();
    const ActiveConn& conn = m_model.at(index.row());
    if (!state.first)
        paintRowDivider(p, rect, look.dividerIndent);

    const QFont routeFont = QuibFont::footnote();
    const QString route = ConnectionsView::routeLabel(conn.route);
    const int routeWidth = m_text.width(routeFont, route);
    const QRect inner = rect.adjusted(look.padX, look.padY, -look.padX, -look.padY);
    const QRect routeRect(inner.right() - routeWidth + 1, inner.top(), routeWidth, inner.height());
    const int textWidth = std::max(0, inner.width() - routeWidth - look.spacing);

    const QFont titleFont = QuibFont::subheadline(QFont::DemiBold);
    const QFont detailFont = QuibFont::caption();
    const QFontMetrics tm(titleFont), dm(detailFont);
    p.setPen(palette.text);
    m_text.draw(p, QRect(inner.left(), inner.top(), textWidth, tm.height()), titleFont, ConnectionsView::title(conn),
                Qt::AlignLeft, Qt::ElideMiddle);
    p.setPen(palette.hint);
    m_text.draw(p, QRect(inner.left(), inner.top() + tm.height() + look.lineSpacing, textWidth, dm.height()),
                detailFont, ConnectionsView::detail(conn));
    p.setPen(Routes::color(conn.route));
    m_text.draw(p, routeRect, routeFont, route, Qt::AlignRight);
}

/*
 * Lays out the failure line, the header and the painted rows, and shows or hides them as the
 * controller's shown() says. List changes and tunnel changes both end in refresh(), which works
 * from current state and so may be called at any time after construction. Polling follows the show
 * and hide events. ConnRows measures and paints straight from the connections model, so its
 * height() and paint() must use the same fonts and paddings.
 */
#include "connectionsview.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtheme.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblisttext.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "model/appmodel.h"
#include "routes.h"
#include "screen/screenparts.h"
#include "traffic/activeconnections.h"
#include "traffic/connectionsmodel.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
struct ConnRowLook
{
    int padX = 14, padY = 9, spacing = 10, lineSpacing = 2, dividerIndent = 14;
};

// Reasserting counts as up, so a tunnel that is re-establishing itself does not bring up the text
// for a tunnel that is off.
bool tunnelUp(const AppModel& model)
{
    return model.vpn() == VpnStatus::connected || model.vpn() == VpnStatus::reasserting;
}
} // namespace

// One connection: title and detail line at the leading side, the route at the trailing.
class ConnRows final : public QuibListRows
{
public:
    explicit ConnRows(const ConnectionsModel& model) : m_model(model) {}
    // Holds because height() ignores its index: it depends on fonts and paddings, never on a
    // connection's text.
    bool uniform() const override { return true; }
    int height(const QModelIndex&, int) const override;
    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override;

private:
    const ConnectionsModel& m_model;
    QuibListText m_text;
};

ConnectionsView::ConnectionsView(AppModel& model, Core& core, QWidget* parent)
    : QWidget(parent), m_model(model), m_connections(new ActiveConnections(core, this))
{
    const ScreenLook look;
    Parts& ui = m_parts;
    ui.frame = TitledFrame::fill(this, L(titleText));

    ui.failure = SettingsRows::errorText(failedText);
    ui.frame->column()->addWidget(ui.failure);
    ui.header = footnoteLine(QString());
    ui.frame->column()->addWidget(ui.header);
    // This view owns the painter and the list gets a bare pointer to it. Members are destroyed
    // before child widgets, so the destructor has to detach the model first.
    m_painter = std::make_unique<ConnRows>(m_connections->model());
    ui.rows = new QuibList;
    ui.rows->setAccessibleName(L(titleText));
    ui.rows->setCard(look.cardRadius);
    ui.rows->setPadding(4, 4);
    ui.rows->setRows(m_painter.get());
    ui.rows->setModel(&m_connections->model());
    ui.frame->column()->addWidget(ui.rows);
    connect(m_connections, &ActiveConnections::changed, this, &ConnectionsView::refresh);
    connect(&model, &AppModel::vpnChanged, this, &ConnectionsView::refresh);
    // Sets the first visibility, as no signal has come yet.
    refresh();
}

ConnectionsView::~ConnectionsView()
{
    // The rows' painter goes before the widgets do.
    m_parts.rows->setModel(nullptr);
}

void ConnectionsView::setSleeper(ScopedWait::Sleeper sleeper)
{
    m_connections->setSleeper(std::move(sleeper));
}

void ConnectionsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_connections->start();
}

void ConnectionsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_connections->stop();
}

void ConnectionsView::refresh()
{
    const ActiveConnections::Shown shown = m_connections->shown(tunnelUp(m_model));
    m_parts.failure->setVisible(shown.failure);
    m_parts.header->setText(shown.header);
    m_parts.header->setVisible(!shown.header.isEmpty());
    m_parts.rows->setVisible(shown.rows);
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
    const QString route = ConnectionsModel::routeLabel(conn.route);
    // The route is measured first and gets its full width; the title and detail share what
    // remains.
    const int routeWidth = m_text.width(routeFont, route);
    const QRect inner = rect.adjusted(look.padX, look.padY, -look.padX, -look.padY);
    // QRect::right() is the last pixel inside, hence the + 1. With inner starting at 14 and 300
    // wide, right() is 313, and a route of 60 covers 254 to 313. The text gets 300 - 60 - 10 =
    // 230, covers 14 to 243 and leaves a gap of 10.
    const QRect routeRect(inner.right() - routeWidth + 1, inner.top(), routeWidth, inner.height());
    const int textWidth = std::max(0, inner.width() - routeWidth - look.spacing);

    const QFont titleFont = QuibFont::subheadline(QFont::DemiBold);
    const QFont detailFont = QuibFont::caption();
    const QFontMetrics tm(titleFont), dm(detailFont);
    p.setPen(palette.text);
    // Shortened in the middle, so both the start and the end of a long host name stay readable.
    m_text.draw(p, QRect(inner.left(), inner.top(), textWidth, tm.height()), titleFont,
                ConnectionsModel::title(conn), Qt::AlignLeft, Qt::ElideMiddle);
    p.setPen(palette.hint);
    // The offset repeats the sum in height(); changing one without the other would cut the line
    // off or leave a gap.
    m_text.draw(p, QRect(inner.left(), inner.top() + tm.height() + look.lineSpacing, textWidth, dm.height()),
                detailFont, ConnectionsModel::detail(conn));
    p.setPen(Routes::color(conn.route));
    m_text.draw(p, routeRect, routeFont, route, Qt::AlignRight);
}

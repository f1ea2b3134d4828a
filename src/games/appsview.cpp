#include "appsview.h"

#include "appsmodel.h"
#include "iconcache.h"
#include "remoteicon.h"

#include "core/attempt.h"
#include "core/core.h"
#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/quiblist.h"
#include "design/kit/quiblistfeed.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "screen/screenparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
const DesktopApp& appAt(const QModelIndex& index)
{
    return static_cast<const AppsGroupModel*>(index.model())->row(index.row()).app;
}
} // namespace

// One app: icon, name over its second line, and the switch at the trailing side.
class AppsRowPainter : public QuibListRows
{
public:
    using Icons = std::function<std::optional<QImage>(const DesktopApp&)>;
    explicit AppsRowPainter(Icons icons) : m_iconOf(std::move(icons)) {}

    struct Parts
    {
        QRect icon, texts, toggle, hit;
    };
    Parts parts(const QRect& rect) const
    {
        const SettingsRowsLook kit;
        const QRect inner = rect.adjusted(m_look.rowPadX, m_look.rowPadY, -m_look.rowPadX, -m_look.rowPadY);
        Parts out;
        out.icon = QRect(inner.left(), inner.center().y() - m_look.icon / 2 + 1, m_look.icon, m_look.icon);
        out.toggle = QRect(inner.right() + 1 - kit.switchWidth, inner.center().y() - kit.switchHeight / 2 + 1,
                           kit.switchWidth, kit.switchHeight);
        const int left = out.icon.right() + 1 + m_look.rowSpacing;
        out.texts = QRect(left, inner.top(), std::max(0, out.toggle.left() - m_look.rowSpacing - left), inner.height());
        out.hit = QRect(out.toggle.right() + 1 - m_look.switchHit, rect.top(), m_look.switchHit + m_look.rowPadX,
                        rect.height());
        return out;
    }

    int height(const QModelIndex& index, int width) const override
    {
        const SettingsRowsLook kit;
        const DesktopApp& app = appAt(index);
        const int textWidth = parts(QRect(0, 0, width, 100)).texts.width();
        int texts = paintTextBlock(QuibFont::body(), app.name, textWidth);
        const QString detail = AppsRules::detail(app);
        if (!detail.isEmpty())
            texts += m_look.lineSpacing + paintTextBlock(QuibFont::caption(), detail, textWidth);
        return 2 * m_look.rowPadY + std::max({m_look.icon, kit.switchHeight, texts});
    }

    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override
    {
        const SettingsRowsLook kit;
        const QuibPalette& palette = QuibTheme::shared().palette();
        const DesktopApp& app = appAt(index);
        if (!state.first)
            paintRowDivider(p, rect, m_look.rowPadX + m_look.icon + m_look.rowSpacing);
        const Parts at = parts(rect);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);

        // The icon, or its placeholder on a faint plate.
        const RemoteIconLook iconLook;
        const QPainterPath plate = quibRoundedRect(QRectF(at.icon), iconLook.radius);
        if (const std::optional<QImage> image = m_iconOf(app)) {
            p.save();
            p.setClipPath(plate);
            p.drawImage(QRectF(at.icon), *image);
            p.restore();
        } else {
            QColor wash = palette.ink;
            wash.setAlphaF(wash.alphaF() * float(iconLook.plateOpacity));
            p.fillPath(plate, wash);
            QuibGlyph(AppsView::iconFallback(app), iconLook.glyph).paint(p, QRectF(at.icon), palette.hint);
        }

        // Name and second line, centred as a block when shorter than the icon.
        const QString detail = AppsRules::detail(app);
        const int w = at.texts.width();
        int block = paintTextBlock(QuibFont::body(), app.name, w);
        const int nameHeight = block;
        if (!detail.isEmpty())
            block += m_look.lineSpacing + paintTextBlock(QuibFont::caption(), detail, w);
        const int top = at.texts.top() + std::max(0, (at.texts.height() - block) / 2);
        p.setPen(palette.text);
        paintTextBlock(QuibFont::body(), app.name, w, &p, QPointF(at.texts.left(), top));
        if (!detail.isEmpty()) {
            p.setPen(palette.hint);
            paintTextBlock(QuibFont::caption(), detail, w, &p,
                          QPointF(at.texts.left(), top + nameHeight + m_look.lineSpacing));
        }

        // The switch where the app's choice stands.
        const QRectF track = QRectF(at.toggle).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor off = palette.ink;
        off.setAlphaF(float(kit.offWash));
        const double r = track.height() / 2;
        QPainterPath shape;
        shape.addRoundedRect(track, r, r);
        p.fillPath(shape, app.direct ? palette.emerald : off);
        const double d = track.height() - 2 * kit.knobInset;
        const double x = app.direct ? track.right() - kit.knobInset - d : track.left() + kit.knobInset;
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + kit.knobInset, d, d));
    }

private:
    AppsLook m_look;
    Icons m_iconOf;
};

AppsView::AppsView(Core& core, IconCache& icons, QWidget* parent)
    : QWidget(parent), m_core(core), m_icons(icons), m_model(new AppsModel(this)),
      m_painter(std::make_unique<AppsRowPainter>([this](const DesktopApp& app) { return icon(app); }))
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
    connect(m_searchEdit, &QLineEdit::textChanged, m_model, &AppsModel::setQuery);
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

    connect(m_model, &AppsModel::changed, this, &AppsView::render);
    render();
}

AppsView::~AppsView()
{
    // The rows' painter goes before the lists do.
    for (const Section& s : std::as_const(m_sections))
        s.list->setModel(nullptr);
}

std::optional<QString> AppsView::iconPath(const DesktopApp& app)
{
    if (!app.icon)
        return std::nullopt;
    return IconCache::appPath(app.id);
}

QString AppsView::iconFallback(const DesktopApp& app)
{
    return app.kind == QStringLiteral("trading") ? QStringLiteral("chart.line.uptrend.xyaxis")
                                                 : QStringLiteral("app.fill");
}

const QList<DesktopApp>& AppsView::apps() const
{
    return m_model->apps();
}

bool AppsView::active() const
{
    return m_model->active();
}

bool AppsView::loaded() const
{
    return m_model->loaded();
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
    const auto first = co_await attemptRead<QuibListFeed::Body>(m_core, QStringLiteral("/api/apps"), readTimeout);
    if (!self || !token)
        co_return;
    if (first.value) {
        const AppsModel::Taken taken = co_await m_model->take(first.value->bytes, false);
        if (!self || !token)
            co_return;
        if (taken.outcome == AppsModel::Outcome::failed)
            m_error = taken.failure;
    } else {
        m_error = first.failure;
    }
    render();
    // Then a fresh scan, quietly: its failure leaves what is shown.
    const auto fresh = co_await attemptRead<QuibListFeed::Body>(m_core, QStringLiteral("/api/apps?refresh=1"),
                                                           refreshTimeout);
    if (!self || !token || !fresh.value)
        co_return;
    const AppsModel::Taken taken = co_await m_model->take(fresh.value->bytes, true);
    if (!self || !token || taken.outcome != AppsModel::Outcome::applied)
        co_return;
    m_error.reset();
    render();
}

QCoro::Task<> AppsView::set(QString id, bool on)
{
    QSet<QString> ids = m_pending.value_or([this] {
        const QStringList chosen = m_model->chosenIds();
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
    const auto reply = co_await attempt<QuibListFeed::Body>(m_core, QStringLiteral("POST"), QStringLiteral("/api/apps"),
                                                       std::move(body), writeTimeout);
    if (!self)
        co_return;
    std::optional<QString> failure = reply.failure;
    if (reply.value) {
        const AppsModel::Taken taken = co_await m_model->take(reply.value->bytes, false);
        if (!self)
            co_return;
        if (taken.outcome == AppsModel::Outcome::failed)
            failure = taken.failure;
    }
    ++m_writesEnded;
    // Once no write is out, the next flip starts from the list on screen again.
    if (--m_writesOut == 0)
        m_pending.reset();
    if (failure)
        m_error = failure;
    else
        m_error.reset();
    render();
}

QCoro::Task<> AppsView::fetchIcon(QString path)
{
    QPointer<AppsView> self(this);
    co_await m_icons.image(path);
    if (!self)
        co_return;
    m_asked.remove(path);
    for (const Section& s : std::as_const(m_sections))
        if (s.list->isVisible())
            s.list->update();
}

std::optional<QImage> AppsView::icon(const DesktopApp& app) const
{
    const std::optional<QString> path = iconPath(app);
    if (!path)
        return std::nullopt;
    if (std::optional<QImage> known = m_icons.known(*path))
        return known;
    if (!m_icons.isMissing(*path) && !m_asked.contains(*path)) {
        m_asked.insert(*path);
        detach(const_cast<AppsView*>(this)->fetchIcon(*path));
    }
    return std::nullopt;
}

AppsView::Section& AppsView::sectionOf(const QString& kind)
{
    auto it = m_sections.find(kind);
    if (it != m_sections.end())
        return *it;
    const SettingsRowsLook kit;
    Section s;
    s.box = new QWidget;
    auto* column = new QVBoxLayout(s.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kit.sectionSpacing);
    column->addLayout(SettingsSection::heading(kindTitle(kind), kindIcon(kind)));
    s.list = new QuibList;
    s.list->setAccessibleName(L(kindTitle(kind)));
    s.list->setCard(kit.cardRadius);
    s.list->setPadding(kit.cardPadY, kit.cardPadY);
    s.list->setRows(m_painter.get());
    s.list->setModel(m_model->group(kind));
    s.list->installEventFilter(this);
    QuibList* list = s.list;
    connect(list, &QuibList::activated, this, [this, list](int row) { flip(list, row); });
    column->addWidget(s.list);
    if (kind == QStringLiteral("trading")) {
        auto* note = new QuibTextLabel(L(tradingNote), QuibFont::caption(), QuibTextLabel::hintRole);
        note->setWordWrap(true);
        note->setContentsMargins(int(kit.headingInset), 0, 0, 0);
        column->addWidget(note);
    }
    s.box->hide();
    return *m_sections.insert(kind, s);
}

void AppsView::placeSections()
{
    const QStringList& kinds = m_model->kinds();
    if (kinds == m_placed)
        return;
    for (const QString& kind : std::as_const(m_placed)) {
        QWidget* box = m_sections.value(kind).box;
        m_groupsHolder->removeWidget(box);
        box->hide();
    }
    for (const QString& kind : kinds) {
        QWidget* box = sectionOf(kind).box;
        m_groupsHolder->addWidget(box);
        box->show();
    }
    m_placed = kinds;
}

void AppsView::flip(QuibList* list, int row)
{
    const auto* group = static_cast<const AppsGroupModel*>(list->model());
    if (!group || row < 0 || row >= group->rowCount())
        return;
    const DesktopApp& app = group->row(row).app;
    detach(set(app.id, !app.direct));
}

bool AppsView::eventFilter(QObject* watched, QEvent* event)
{
    // A click flips a switch only on the switch; elsewhere it picks the row.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* list = qobject_cast<QuibList*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const int row = list ? list->rowAt(at.y()) : -1;
        if (row >= 0 && mouse->button() == Qt::LeftButton && !switchRect({list, row}).contains(at)) {
            list->setCurrentRow(row);
            list->setFocus(Qt::MouseFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppsView::render()
{
    m_headline->setText(L(AppsRules::headline(m_model->chosen(), m_model->active())));
    m_errorLine->setText(m_error);
    m_search->setVisible(m_model->apps().size() >= m_look.searchFrom);
    placeSections();
    m_spinnerRow->setVisible(!m_model->loaded() && !m_error);
    m_nothing->setVisible(m_model->loaded() && !m_model->apps().isEmpty() && m_model->shownCount() == 0);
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
    for (const QString& kind : m_placed) {
        const Section s = m_sections.value(kind);
        if (!s.box->isVisibleTo(this))
            continue;
        QStringList rows;
        const auto* group = static_cast<const AppsGroupModel*>(s.list->model());
        for (int i = 0; i < s.list->count(); ++i) {
            const DesktopApp& a = group->row(i).app;
            rows.append(a.name + u':' + AppsRules::detail(a) + u':' +
                        (a.direct ? QStringLiteral("on") : QStringLiteral("off")));
        }
        out.append(QStringList{kindTitle(kind), kindIcon(kind),
                               kind == QStringLiteral("trading") ? QStringLiteral("note") : QStringLiteral("-"),
                               rows.join(u',')}
                       .join(u'|'));
    }
    return out;
}

AppsView::Place AppsView::placeOf(const QString& id) const
{
    for (const QString& kind : m_placed) {
        const Section s = m_sections.value(kind);
        const auto* group = static_cast<const AppsGroupModel*>(s.list->model());
        for (int i = 0; i < group->rowCount(); ++i)
            if (group->row(i).app.id == id)
                return {s.list, i};
    }
    return {};
}

QRect AppsView::switchRect(const Place& place) const
{
    if (!place.list)
        return {};
    return m_painter->parts(place.list->rowRect(place.row)).hit;
}

QRect AppsView::iconRect(const Place& place) const
{
    if (!place.list)
        return {};
    return m_painter->parts(place.list->rowRect(place.row)).icon;
}

std::optional<QImage> AppsView::iconShown(const QString& id) const
{
    const Place place = placeOf(id);
    if (!place.list)
        return std::nullopt;
    const auto* group = static_cast<const AppsGroupModel*>(place.list->model());
    const DesktopApp& app = group->row(place.row).app;
    const std::optional<QString> path = iconPath(app);
    return path ? m_icons.known(*path) : std::nullopt;
}

QuibList* AppsView::listOf(const QString& kind) const
{
    return m_sections.value(kind).list;
}

/*
 * Draws a searchable list of apps in groups, each row with a switch that sends the app past the
 * tunnel or back. The model holds the data: showing the widget starts a load, the search field
 * feeds the query, and the model's change signal leads to render, which sets the texts and updates
 * the group blocks. One painter serves the groups' lists, and its geometry is shared by measuring,
 * drawing and hit tests, so clicks match what was drawn. Presses are filtered before the list sees
 * them; an activated row asks the model for the opposite choice.
 */
#include "appsview.h"

#include "appsmodel.h"
#include "iconcache.h"
#include "remoteicon.h"

#include "core/detach.h"
#include "core/l10n.h"
#include "design/controls/displaytext.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/controls/spinnerwheel.h"
#include "design/kit/quiblist.h"
#include "design/kit/settingserror.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "screen/screenparts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// The cast is unchecked, so the painter may serve only lists whose model is an AppsGroupModel, as
// sectionOf sets them up.
const DesktopApp& appAt(const QModelIndex& index)
{
    return static_cast<const AppsGroupModel*>(index.model())->row(index.row()).app;
}
} // namespace

// One app: icon, name over its second line, and the switch at the trailing side.
class AppsRowPainter final : public QuibListRows
{
public:
    using Icons = std::function<std::optional<QImage>(const DesktopApp&)>;
    explicit AppsRowPainter(Icons icons) : m_iconOf(std::move(icons)) {}

    // Geometry of one row, in the coordinates of the rectangle passed in. The toggle is the
    // painted switch; hit is the region where a click counts as one on it.
    struct Parts
    {
        QRect icon, texts, toggle, hit;
    };
    // A row 400 wide and 46 high at the origin leaves an inner rectangle from 14 to 385 across and
    // 8 to 37 down. The icon then spans 14 to 43 and the texts start at 56.
    Parts parts(const QRect& rect) const
    {
        const SettingsRowsLook kit;
        const QRect inner = rect.adjusted(m_look.rowPadX, m_look.rowPadY, -m_look.rowPadX, -m_look.rowPadY);
        Parts out;
        // QRect rounds its centre down and right() is the last pixel inside, hence the + 1 terms.
        // With an inner height of 30 starting at 8 the centre is 22, and 22 - 15 + 1 puts the icon
        // at 8, flush with the padding.
        out.icon = QRect(inner.left(), inner.center().y() - m_look.icon / 2 + 1, m_look.icon, m_look.icon);
        out.toggle = QRect(inner.right() + 1 - kit.switchWidth, inner.center().y() - kit.switchHeight / 2 + 1,
                           kit.switchWidth, kit.switchHeight);
        const int left = out.icon.right() + 1 + m_look.rowSpacing;
        // In a very narrow row the room before the switch can run out; the width is then 0, not
        // negative.
        out.texts = QRect(left, inner.top(), std::max(0, out.toggle.left() - m_look.rowSpacing - left),
                          inner.height());
        // Takes the row's full height and reaches from 44 before the switch's trailing edge to the
        // edge of the row: 342 to 399 in a row 400 wide.
        out.hit = QRect(out.toggle.right() + 1 - m_look.switchHit, rect.top(),
                        m_look.switchHit + m_look.rowPadX, rect.height());
        return out;
    }

    // Uses the same text width and blocks as paint, so wrapped text fits the height it is given.
    // The tallest of icon, switch and texts decides: texts 40 high, with nothing taller, give 2 *
    // 8 + 40 = 56.
    int height(const QModelIndex& index, int width) const override
    {
        const SettingsRowsLook kit;
        const DesktopApp& app = appAt(index);
        // Only the width of the texts is read, so the height of 100 has no effect on the result.
        const int textWidth = parts(QRect(0, 0, width, 100)).texts.width();
        const QString detail = AppsView::shownDetail(app);
        int texts = m_blocks.block(QuibFont::body(), AppsView::shownName(app), textWidth).height;
        if (!detail.isEmpty())
            texts += m_look.lineSpacing + m_blocks.block(QuibFont::caption(), detail, textWidth).height;
        return 2 * m_look.rowPadY + std::max({m_look.icon, kit.switchHeight, texts});
    }

    void paint(QPainter& p, const QRect& rect, const QModelIndex& index, State state) const override
    {
        const SettingsRowsLook kit;
        const QuibPalette& palette = QuibTheme::shared().palette();
        const DesktopApp& app = appAt(index);
        // The first row gets no divider. The inset of 14 + 30 + 12 = 56 lines the others up with
        // the start of the texts.
        if (!state.first)
            paintRowDivider(p, rect, m_look.rowPadX + m_look.icon + m_look.rowSpacing);
        const Parts at = parts(rect);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);

        // The icon, or its placeholder on a faint plate.
        const RemoteIconLook iconLook;
        const QPainterPath plate = quibRoundedRect(QRectF(at.icon), iconLook.radius);
        if (const std::optional<QImage> image = m_iconOf(app)) {
            // The clip rounds the image's corners; without the restore it would also cut off the
            // texts and the switch drawn later.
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
        const QString detail = AppsView::shownDetail(app);
        const int w = at.texts.width();
        const TextBlock name = m_blocks.block(QuibFont::body(), AppsView::shownName(app), w);
        const TextBlock second =
            detail.isEmpty() ? TextBlock{} : m_blocks.block(QuibFont::caption(), detail, w);
        // The gap counts only with a second line, as in height, so a lone name is centred by its
        // own height. A name 18 high in 30 of room starts 6 down; the max keeps taller text from
        // starting above the padding.
        const int block = name.height + (detail.isEmpty() ? 0 : m_look.lineSpacing + second.height);
        const int top = at.texts.top() + std::max(0, (at.texts.height() - block) / 2);
        p.setPen(palette.text);
        name.draw(p, QPointF(at.texts.left(), top));
        p.setPen(palette.hint);
        second.draw(p, QPointF(at.texts.left(), top + name.height + m_look.lineSpacing));

        // The switch where the app's choice stands.
        const QRectF track = QRectF(at.toggle).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor off = palette.ink;
        off.setAlphaF(float(kit.offWash));
        const double r = track.height() / 2;
        QPainterPath shape;
        shape.addRoundedRect(track, r, r);
        p.fillPath(shape, app.direct ? palette.emerald : off);
        // The knob keeps knobInset from the track on every side it touches. A track 20 high with
        // an inset of 2 would get a knob of 16; when on, its left edge is measured back from the
        // track's right end by inset and diameter.
        const double d = track.height() - 2 * kit.knobInset;
        const double x = app.direct ? track.right() - kit.knobInset - d : track.left() + kit.knobInset;
        p.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(x, track.top() + kit.knobInset, d, d));
    }

private:
    AppsLook m_look;
    Icons m_iconOf;
    // The rows' names and second lines, laid out once for measuring and drawing.
    TextBlocks m_blocks;
};

// The painter's icon lookup goes through m_model at paint time, so the model is made first. The
// closing render gives the widgets their first state before any signal has fired.
AppsView::AppsView(Core& core, IconCache& icons, QWidget* parent)
    : QWidget(parent), m_model(new AppsModel(core, icons, this)),
      m_painter(
          std::make_unique<AppsRowPainter>([this](const DesktopApp& app) { return m_model->icon(app); }))
{
    Parts& p = m_parts;
    p.frame = TitledFrame::fill(this, L(titleText));
    QVBoxLayout* column = p.frame->column();
    column->setSpacing(m_look.blockSpacing);

    p.headline = footnoteLine(QString());
    column->addWidget(p.headline);

    p.error = SettingsRows::errorText(std::nullopt);
    column->addWidget(p.error);

    p.search = new CapsuleField(L(searchText));
    p.searchEdit = p.search->edit();
    connect(p.searchEdit, &QLineEdit::textChanged, m_model, &AppsModel::setQuery);
    column->addWidget(p.search);

    // The groups get a column of their own, so placeSections can read a block's index there as its
    // place among the groups.
    auto* groups = new QWidget;
    m_groupsHolder = new QVBoxLayout(groups);
    m_groupsHolder->setContentsMargins(0, 0, 0, 0);
    m_groupsHolder->setSpacing(m_look.blockSpacing);
    column->addWidget(groups);

    p.spinner = new QWidget;
    auto* spinnerRow = new QHBoxLayout(p.spinner);
    spinnerRow->setContentsMargins(0, m_look.spinnerTop, 0, 0);
    spinnerRow->setSpacing(m_look.spinnerGap);
    spinnerRow->addStretch(1);
    spinnerRow->addWidget(new SpinnerWheel(m_look.spinner));
    spinnerRow->addWidget(new QuibTextLabel(L(loadingText), QuibFont::footnote(), QuibTextLabel::hintRole));
    spinnerRow->addStretch(1);
    column->addWidget(p.spinner);

    p.nothing = footnoteLine(L(nothingText));
    column->addWidget(p.nothing);

    connect(m_model, &AppsModel::changed, this, &AppsView::render);
    // An icon that arrived shows in the rows on screen.
    connect(m_model, &AppsModel::iconArrived, this, [this] {
        for (const Section& s : std::as_const(m_parts.sections))
            if (s.list->isVisible())
                s.list->update();
    });
    render();
}

// Members are destroyed before QWidget's destructor deletes the child lists, which were given the
// painter as a bare pointer. Taking their models away leaves no rows to measure or paint in
// between.
AppsView::~AppsView()
{
    // The rows' painter goes before the lists do.
    for (const Section& s : std::as_const(m_parts.sections))
        s.list->setModel(nullptr);
}

// Names and notes come from the service: no control character or direction override of
// theirs is drawn.
QString AppsView::shownName(const DesktopApp& app)
{
    return displayableText(app.name);
}

// An empty result means a row of one line; height and paint both test for it and must keep
// agreeing.
QString AppsView::shownDetail(const DesktopApp& app)
{
    return displayableText(AppsRules::detail(app));
}

QString AppsView::iconFallback(const DesktopApp& app)
{
    return app.kind == QStringLiteral("trading") ? QStringLiteral("chart.line.uptrend.xyaxis")
                                                 : QStringLiteral("app.fill");
}

// Spontaneous events come from the window system, for example when a minimised window is restored,
// and start no load. Any other show asks for the list afresh.
void AppsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    detach(m_model->load());
}

// The counterpart of showEvent: minimising leaves a load alone, while leaving the screen drops it.
void AppsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        m_model->dropLoad();
}

// Finds a group's block, or builds it on first use and keeps it. The reference points into the
// hash and a later insert can invalidate it, so take what is needed before asking for another
// kind.
AppsView::Section& AppsView::sectionOf(const QString& kind)
{
    auto it = m_parts.sections.find(kind);
    if (it != m_parts.sections.end())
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
    // The lambda copies the list pointer, since s is a local that is gone by the time the signal
    // fires.
    QuibList* list = s.list;
    connect(list, &QuibList::activated, this, [this, list](int row) { flip(list, row); });
    column->addWidget(s.list);
    if (kind == QStringLiteral("trading")) {
        auto* note = new QuibTextLabel(L(tradingNote), QuibFont::caption(), QuibTextLabel::hintRole);
        note->setWordWrap(true);
        note->setContentsMargins(int(kit.headingInset), 0, 0, 0);
        column->addWidget(note);
    }
    // Hidden until placeSections has put the block in the column; its isHidden test then shows it.
    s.box->hide();
    return *m_parts.sections.insert(kind, s);
}

void AppsView::placeSections()
{
    // render comes through here on every change of the model, and mostly the same groups remain;
    // the column is then left untouched.
    const QStringList& kinds = m_model->kinds();
    if (kinds == m_parts.placed)
        return;
    // Only the groups that come or go are shown or hidden: a block hidden and shown again,
    // or taken out of the column and put back, repaints everything under it. A hidden block
    // stays in the column, where it takes no room.
    for (const QString& kind : std::as_const(m_parts.placed))
        if (!kinds.contains(kind))
            m_parts.sections.value(kind).box->hide();
    // Going from groups a, b, c to a, c: b is hidden at index 1, a stays, and c is found at 2 and
    // moved to 1, which pushes b behind the shown blocks. A new block has index -1 and is inserted
    // the same way; removing it first does nothing.
    for (qsizetype i = 0; i < kinds.size(); ++i) {
        QWidget* box = sectionOf(kinds.at(i)).box;
        if (m_groupsHolder->indexOf(box) != i) {
            m_groupsHolder->removeWidget(box);
            m_groupsHolder->insertWidget(int(i), box);
        }
        if (box->isHidden())
            box->show();
    }
    // Stored last, because the hiding pass needs the former list. Each kind in it has been through
    // sectionOf, so the lookup in that pass finds a real block.
    m_parts.placed = kinds;
}

// The row is checked against the model's present rows, and a list whose model was taken away is
// ignored. Nothing is redrawn here: the switch is painted from app.direct and moves when the
// model's data does.
void AppsView::flip(QuibList* list, int row)
{
    const auto* group = static_cast<const AppsGroupModel*>(list->model());
    if (!group || row < 0 || row >= group->rowCount())
        return;
    const DesktopApp& app = group->row(row).app;
    detach(m_model->set(app.id, !app.direct));
}

bool AppsView::eventFilter(QObject* watched, QEvent* event)
{
    // A click flips a switch only on the switch; elsewhere it picks the row.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // The second press of a double click arrives as an event type of its own. Without it in
        // the test above, a double click beside the switch would reach the list.
        auto* list = qobject_cast<QuibList*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        const int row = list ? list->rowAt(at.y()) : -1;
        // A left press on a row but off its switch is consumed here, so the list does not act on
        // it. A press on the switch, with another button or with no row under it goes on to the
        // list.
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
    const Parts& p = m_parts;
    p.headline->setText(L(AppsRules::headline(m_model->chosen(), m_model->active())));
    p.error->setText(m_model->error());
    // Counts the whole list, not the matches, so the field stays while a query narrows the rows: 9
    // apps with 1 match still show it.
    p.search->setVisible(m_model->apps().size() >= m_look.searchFrom);
    placeSections();
    // When the first load fails, the error line stands alone and the spinner stops.
    p.spinner->setVisible(!m_model->loaded() && !m_model->error());
    // Needs apps that the query hides; a loaded but empty list does not claim that a search found
    // nothing.
    p.nothing->setVisible(m_model->loaded() && !m_model->apps().isEmpty() && m_model->shownCount() == 0);
}

// Gives the click region, not the painted switch. Without a list the rectangle is empty and
// contains no point.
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

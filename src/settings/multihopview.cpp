/*
 * Builds the screen as one column: a route line, an explanation, the mode choices and, for a mode
 * other than "never", the entry servers. Rows read the model through small functions and write
 * through AppModel::update, so a tap moves no widget directly. The model's change signals reach
 * follow(), which refreshes the rows and then brings the route line, the note and the entry
 * section to the current mode. follow() compares that mode with the last one shown to decide
 * between a spring and a jump. FitLabel at the top is the route line, able to shrink its font and
 * to cross-fade between two texts.
 */
#include "multihopview.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingschoice.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "design/motion/quibanimatedvalue.h"
#include "design/motion/quibframeclock.h"
#include "design/motion/revealslot.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "platform/desktopprobes.h"
#include "settings/dividedrows.h"
#include "settings/liverow.h"
#include "settings/sectionnote.h"
#include "settings/settingsframe.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
struct MultihopLook
{
    double routeRadius = 22, routeTint = 0.08, routeMinScale = 0.7;
    int routePadY = 18, explainInset = 6;
    // The column's spring whenever the mode changes.
    double response = 0.5, damping = 1.0;
};

const QString neverId = QStringLiteral("never");

// A tab or a Unicode space separator, which includes the no-break space; line breaks do not count.
bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// One line that shrinks its font, down to a smallest scale, until the text fits.
class FitLabel final : public QuibTextLabel
{
public:
    FitLabel(const QFont& font, double minScale)
        : QuibTextLabel(QString(), font, brandRole), m_base(font), m_min(minScale)
    {
        setAlignment(Qt::AlignCenter);
        // The width hint is ignored, so a long route cannot widen the column; the label takes the
        // width it is given and fit() adapts the font to it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_fade.setCallback([this] { update(); });
    }
    static QColor brandRole(const QuibPalette& p) { return p.brand; }
    // A new text cross-fades with the old one along `timing`; without one it is there at once.
    void setLine(const QString& text, const std::optional<QuibTiming>& timing = std::nullopt)
    {
        // Called on every refresh, so an unchanged line must not start a fade again.
        if (text == this->text())
            return;
        if (timing && !this->text().isEmpty()) {
            // Text and font are saved before setText() and fit() replace them: the old line has to
            // fade out at the size it was shown in.
            m_oldText = this->text();
            m_oldFont = font();
            // Back to 0 first, so a change that arrives during a fade starts a full fade from the
            // line set last.
            m_fade.jumpTo(0.0);
            m_fade.animateTo(1.0, *timing);
        } else {
            // Also ends a fade that is still running, which would otherwise go on painting the old
            // text.
            m_fade.jumpTo(1.0);
        }
        // The text goes in before fit(), which measures the label's current text.
        setText(text);
        fit();
    }
    // How far the cross-fade has gone: 1 when only the new text shows.
    double fade() const { return m_fade.value(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QuibTextLabel::resizeEvent(event);
        fit();
    }
    void paintEvent(QPaintEvent* event) override
    {
        // At rest the base class paints; the two-layer painting below is needed only during a
        // fade.
        if (!m_fade.animating()) {
            QuibTextLabel::paintEvent(event);
            return;
        }
        const double t = std::clamp(m_fade.value(), 0.0, 1.0);
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const int flags = int(alignment()) | Qt::TextSingleLine;
        // The two opacities add up to 1: at t = 0.25 the old line is drawn at 0.75 and the new one
        // at 0.25 over it, each in its own fitted font.
        p.setOpacity(1.0 - t);
        p.setFont(m_oldFont);
        p.drawText(contentsRect(), flags, m_oldText);
        p.setOpacity(t);
        p.setFont(font());
        p.drawText(contentsRect(), flags, text());
    }

private:
    // Tries the base size and then steps of 5 % down to the smallest scale, stopping at the first
    // that fits. A base of 17 pixels with 0.7 gives 17, 16, 15, 14, 13, 12 and 11. If even the
    // last is too wide, it is kept.
    void fit()
    {
        QFont f = m_base;
        // pixelSize() is -1 for a font set in points, so the unit is chosen here and kept in the
        // loop.
        const double base = m_base.pixelSize() > 0 ? m_base.pixelSize() : m_base.pointSizeF();
        const int room = contentsRect().width();
        // Repeated subtraction of 0.05 can land a hair below the limit; the small tolerance keeps
        // the last step from being lost.
        for (double scale = 1.0; scale >= m_min - 1e-9; scale -= 0.05) {
            if (m_base.pixelSize() > 0)
                f.setPixelSize(std::max(1, int(base * scale)));
            else
                f.setPointSizeF(base * scale);
            // Without a width yet there is nothing to fit into: the full size stays until
            // resizeEvent() calls again.
            if (room <= 0 || QFontMetrics(f).horizontalAdvance(text()) <= room)
                break;
        }
        // Setting an equal font again would be needless work on every resize.
        if (f != font())
            setFont(f);
        // Measured with the base font, so the card keeps its height when the text shrinks.
        setMinimumHeight(QFontMetrics(m_base).height());
    }

    QFont m_base;
    double m_min;
    QString m_oldText;
    QFont m_oldFont;
    QuibAnimatedValue m_fade{1.0};
};
} // namespace

// The ids are what a tap stores in the settings, and the order is that of the rows on the screen.
// The list is built once, so references to its entries stay valid.
const QList<MultihopView::Mode>& MultihopView::modes()
{
    static const QList<Mode> list{
        {neverId, QStringLiteral("Никогда"), QStringLiteral("Никогда: напрямую к выбранному серверу.")},
        {QStringLiteral("auto"), QStringLiteral("При необходимости"),
         QStringLiteral(
             "При необходимости: сначала напрямую; если сервер не отвечает — через сервер входа.")},
        {QStringLiteral("always"), QStringLiteral("Всегда"),
         QStringLiteral("Всегда: трафик сначала идёт на сервер входа, затем на сервер выхода.")},
    };
    return list;
}

QString MultihopView::currentMode(const QString& stored)
{
    return stored.isEmpty() ? neverId : stored;
}

// follow() hides the note when this gives none, so an unknown stored mode is shown without a
// description.
std::optional<QString> MultihopView::modeText(const QString& mode)
{
    for (const Mode& m : modes())
        if (m.id == mode)
            return m.text;
    return std::nullopt;
}

QString MultihopView::routeLine(const QString& mode)
{
    // Any id but "never" gets the longer route, "auto" and unknown ones included.
    return mode == neverId ? QStringLiteral("Устройство › сервер › интернет")
                           : QStringLiteral("Устройство › вход › выход › интернет");
}

// A flag the service left out counts as false: a profile with neither flag is kept, one with
// either flag set is dropped.
QList<Profile> MultihopView::entryServers(const QList<Profile>& profiles)
{
    QList<Profile> out;
    for (const Profile& p : profiles)
        if (!p.own.value_or(false) && !p.isPrivate.value_or(false))
            out.append(p);
    return out;
}

// A name such as "Tokyo" becomes the globe, two spaces and "Tokyo". A leading flag is cut off, the
// blanks after it are trimmed, and the flag is put back with exactly two spaces. A name with
// nothing but a flag has an empty rest, so the whole name stands after the flag.
QString MultihopView::entryTitle(const QString& name)
{
    // A joined emoji stays whole on the flag's side.
    const qsizetype split = leadingFlagLength(name);
    const QString flag = split > 0 ? name.left(split) : QStringLiteral("🌐");
    QString rest = name.mid(split);
    // Trimmed by moving two ends towards each other; the from < to checks stop them in a rest made
    // wholly of blanks.
    qsizetype from = 0, to = rest.size();
    while (from < to && isBlank(rest.at(from)))
        ++from;
    while (to > from && isBlank(rest.at(to - 1)))
        --to;
    rest = rest.mid(from, to - from);
    return flag + QStringLiteral("  ") + (rest.isEmpty() ? name : rest);
}

MultihopView::MultihopView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    const MultihopLook look;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_parts.frame = new SettingsFrame(QStringLiteral("Многократный переход"), this);
    outer->addWidget(m_parts.frame);
    setWindowTitle(m_parts.frame->windowTitle());
    QVBoxLayout* column = m_parts.frame->column();
    AppModel* m = &m_model;
    // Reads the model at each call, so rows holding a copy of this function see the present mode
    // and not the one at construction.
    const auto mode = [m] { return currentMode(m->settings().tunnel.multihop); };

    auto* routeCard = new QuibGlassSurface(look.routeRadius);
    // The look is captured by value because the function is called again on palette changes, long
    // after the constructor's local is gone.
    const auto tint = [routeCard, look] {
        QColor c = QuibTheme::shared().palette().brand;
        c.setAlphaF(look.routeTint);
        routeCard->setGlass(QuibGlass{c, false});
    };
    tint();
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, routeCard, tint);
    auto* routeRow = new QHBoxLayout(routeCard);
    routeRow->setContentsMargins(0, look.routePadY, 0, look.routePadY);
    auto* route = new FitLabel(QuibFont::subheadline(QFont::DemiBold), look.routeMinScale);
    m_parts.route = route;
    routeRow->addWidget(route, 1);
    column->addWidget(routeCard);

    auto* explain = new QuibTextLabel(
        L(QStringLiteral(
            "Трафик сначала идёт на сервер входа, потом на сервер выхода: выход не знает, откуда вы, вход — "
            "куда вы идёте. Работает медленнее, зато надёжнее в нестабильных сетях. Для VLESS и Trojan; "
            "AmneziaWG и Hysteria 2 подключаются напрямую.")),
        QuibFont::footnote(), QuibTextLabel::hintRole);
    explain->setWordWrap(true);
    explain->setContentsMargins(look.explainInset, 0, look.explainInset, 0);
    column->addWidget(explain);

    QList<QWidget*> modeRows;
    for (const Mode& each : modes()) {
        // The id is copied into both functions of the row, which live as long as the row does.
        const QString id = each.id;
        auto* row = SettingsRows::choice(
            each.title, std::nullopt, [mode, id] { return mode() == id; },
            [m, id] { m->update([id](Settings& s) { s.tunnel.multihop = id; }); });
        // The note under the card and the entry section follow the choice at once: so does the mark.
        row->setCheckMoves(false);
        m_parts.modeRows.append(row);
        modeRows.append(row);
    }
    // Built with a note so the label exists; follow() sets or hides it.
    m_parts.modeSection = SettingsRows::section(
        QStringLiteral("Режим"), QStringLiteral("arrow.triangle.branch"), QString(), dividedRows(modeRows));
    m_parts.modeNote = sectionNote(m_parts.modeSection);
    // The mode section and the entry section under it: the entry section holds the
    // column's gap itself, so it grows and shrinks with it when it comes and goes.
    auto* sections = new QWidget;
    auto* sectionColumn = new QVBoxLayout(sections);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->setSpacing(0);
    sectionColumn->addWidget(m_parts.modeSection);
    column->addWidget(sections);

    const auto servers = [m] { return entryServers(m->profiles()); };
    const auto entry = [m] { return m->settings().tunnel.multihopEntry; };
    // The first function gives a key, the server names in order, and the second builds the rows. A
    // change of the chosen entry leaves the key as it is, so the existing rows just read their
    // marks anew.
    m_parts.entry = new LiveRow(
        [servers] {
            QStringList names;
            for (const Profile& p : servers())
                names << p.name;
            return names.join(u'\n');
        },
        [m, servers, entry]() -> QWidget* {
            // An empty entry name means automatic choice, so this row clears the field rather than
            // storing a word for it.
            QList<QWidget*> rows{SettingsRows::choice(
                QStringLiteral("Автоматически"), QStringLiteral("Подходящий сервер выбирается сам"),
                [entry] { return entry().isEmpty(); },
                [m] { m->update([](Settings& s) { s.tunnel.multihopEntry.clear(); }); })};
            for (const Profile& p : servers()) {
                // Copied, since the list being walked is a temporary that is gone when a row is
                // tapped. The settings store the full name, not the shortened title.
                const QString name = p.name;
                // A server's name is its own text, not a display key.
                rows.append(SettingsRows::choice(
                    entryTitle(name), std::nullopt, [entry, name] { return entry() == name; },
                    [m, name] { m->update([name](Settings& s) { s.tunnel.multihopEntry = name; }); }));
            }
            // LiveRow takes one widget, so the rows get a common parent; entryRows() relies on
            // their being its direct children.
            auto* box = new QWidget;
            auto* list = new QVBoxLayout(box);
            list->setContentsMargins(0, 0, 0, 0);
            list->setSpacing(0);
            for (QWidget* row : dividedRows(rows))
                list->addWidget(row);
            return box;
        });
    m_parts.entrySection = SettingsRows::section(
        QStringLiteral("Сервер входа"), QStringLiteral("arrow.down.to.line"),
        QStringLiteral(
            "Сервер выхода — тот, что выбран на главном экране. Применится при следующем подключении."),
        {m_parts.entry});
    m_parts.entryReveal = new RevealSlot(RevealSlot::Entrance::Reveal, m_parts.entrySection, false);
    m_parts.entryReveal->setGaps(column->spacing(), 0);
    sectionColumn->addWidget(m_parts.entryReveal);
    column->addStretch(1);

    // A change of servers can alter the entry rows and a change of settings the marks and the
    // mode; follow() handles both.
    connect(&m_model, &AppModel::settingsChanged, this, &MultihopView::follow);
    connect(&m_model, &AppModel::profilesChanged, this, &MultihopView::follow);
    follow();
}

QList<SettingsChoice*> MultihopView::entryRows() const
{
    // Dividers are of another type and are left out.
    return m_parts.entry->row()->findChildren<SettingsChoice*>(Qt::FindDirectChildrenOnly);
}

void MultihopView::follow()
{
    // Rows first, so their marks and the server list are current before the sections around them
    // are moved.
    SettingsRows::refresh(this);
    const QString mode = currentMode(m_model.settings().tunnel.multihop);
    // A change of mode moves the column with one spring; with reduced motion it jumps.
    const MultihopLook look;
    const QuibTiming timing = QuibTiming::spring(look.response, look.damping);
    // Compared before m_mode is overwritten below. The call from the constructor finds the view
    // not yet visible, so the first state is there without motion.
    const bool moves = mode != m_mode && isVisible() && !DesktopProbes::shared().reduceMotion() &&
                       !QuibFrameClock::shared().instant();
    m_mode = mode;
    // The cast holds because the constructor puts a FitLabel there; the member has the base type
    // as FitLabel is private to this source.
    static_cast<FitLabel*>(m_parts.route)
        ->setLine(L(routeLine(mode)), moves ? std::optional(timing) : std::nullopt);
    const std::optional<QString> text = modeText(mode);
    if (m_parts.modeNote) {
        m_parts.modeNote->setText(text ? L(*text) : QString());
        m_parts.modeNote->setVisible(text.has_value());
        // A note of another length: the card above it keeps its rows while the section grows.
        settleColumnsAround(m_parts.modeNote);
    }
    // Both ways end in the same state. The entry section is out for "never" and in for any other
    // mode.
    if (moves)
        m_parts.entryReveal->setShown(mode != neverId, timing);
    else
        m_parts.entryReveal->setShownNow(mode != neverId);
}

double MultihopView::routeFade() const
{
    return static_cast<FitLabel*>(m_parts.route)->fade();
}

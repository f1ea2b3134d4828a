/*
 * Paints the server card by hand: a disc with a flag or bolt, two texts, a ping badge and a
 * chevron. Each connected signal runs changed(), which reads the ping into m_badge, asks for a new
 * layout only if the height differs, and repaints. shown() picks the profile that title, flag and
 * ping all rest on. The height depends on the width because the subtitle wraps in the room
 * textWidth() leaves, and painting uses the same helpers so that the drawn text fits the measured
 * height.
 */
#include "servercard.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglass.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtheme.h"
#include "design/kit/flagdot.h"
#include "design/kit/pingbadge.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "own/ownstore.h"
#include "platform/accessibility.h"

#include <QFontMetricsF>
#include <QPainter>

ServerCard::ServerCard(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setAttribute(Qt::WA_TranslucentBackground);
    QuibTheme::follow(this);
    const auto redraw = [this] { changed(); };
    connect(&model, &AppModel::tunnelChanged, this, redraw);
    connect(&model, &AppModel::selectedChanged, this, redraw);
    connect(&model, &AppModel::probeChanged, this, redraw);
    connect(&model, &AppModel::probingChanged, this, redraw);
    connect(&model, &AppModel::profilesChanged, this, redraw);
    connect(&model, &AppModel::statusChanged, this, redraw);
    // title() asks this store first, so a change there can alter the card without any signal from
    // the model.
    connect(&OwnStore::shared(), &OwnStore::serversChanged, this, redraw);
    // Read as title, subtitle and ping; the flag and the chevron are decoration.
    Accessibility::Description a11y;
    a11y.role = QAccessible::Grouping;
    a11y.name = [] { return QString(); };
    a11y.items = [this] { return accessibleItems(); };
    Accessibility::describe(this, a11y);
    // No signal has come yet; without this the first layout and paint would lack the badge.
    m_badge = readBadge();
}

QList<Accessibility::Item> ServerCard::accessibleItems() const
{
    Accessibility::Item title;
    // The flag in front of a name is drawn, not read.
    QList<uint> letters = this->title().toUcs4();
    // A flag is two code points from U+1F1E6 to U+1F1FF, each a surrogate pair in a QString, hence
    // the UCS-4 copy. A title of flag, space and "Berlin" skips three and reads "Berlin"; one with
    // nothing after the flag is kept whole.
    qsizetype skip = 0;
    while (skip < letters.size() &&
           ((letters[skip] >= 0x1F1E6 && letters[skip] <= 0x1F1FF) || letters[skip] == u' '))
        ++skip;
    title.name = skip < letters.size()
                     ? QString::fromUcs4(reinterpret_cast<const char32_t*>(letters.constData() + skip),
                                         letters.size() - skip)
                     : this->title();
    Accessibility::Item sub;
    sub.name = L(subtitle());
    QList<Accessibility::Item> items{title, sub};
    if (const auto b = badge()) {
        Accessibility::Item ping;
        ping.name = PingBadge::accessibleText(b->first);
        items << ping;
    }
    // The items carry no place of their own: each reports the whole card as its rectangle.
    for (auto& item : items)
        item.rect = rect();
    return items;
}

QString ServerCard::accessibleText() const
{
    QStringList parts;
    for (const auto& item : accessibleItems())
        parts << item.name;
    return parts.join(QStringLiteral(", "));
}

std::optional<QString> ServerCard::shown() const
{
    // During a search only the manual choice counts. Without one the result is empty, so the card
    // shows the automatic title and the bolt, whatever shownProfile() would give.
    if (m_model.phase() == AppModel::Phase::searching)
        return m_model.selected();
    if (auto profile = m_model.shownProfile())
        return profile;
    return m_model.selected();
}

QString ServerCard::title() const
{
    const auto s = shown();
    if (!s)
        return L(QStringLiteral("Автоматически"));
    return OwnStore::shared().title(s).value_or(plainTitle(*s));
}

QString ServerCard::subtitle() const
{
    const bool manual = m_model.selected().has_value();
    // The results are keys, which callers pass through L(). There is no default case, so a
    // compiler can point out a phase that was forgotten; stopping leaves the switch for the last
    // return.
    switch (m_model.phase()) {
    case AppModel::Phase::off:
        return manual ? QStringLiteral("Выбран вручную") : QStringLiteral("Самый быстрый сервер");
    case AppModel::Phase::searching:
        return manual ? QStringLiteral("Подключаюсь…") : QStringLiteral("Ищу самый быстрый…");
    case AppModel::Phase::connecting:
        return QStringLiteral("Подключаюсь…");
    case AppModel::Phase::on:
        return m_model.improving() ? QStringLiteral("Связь нестабильна, подбираю сервер получше…")
                                   : QStringLiteral("Сменить страну");
    case AppModel::Phase::stopping:
        break;
    }
    return QStringLiteral("Отключаюсь…");
}

QString ServerCard::flag() const
{
    const auto s = shown();
    return s ? plainFlag(*s) : QString();
}

std::optional<std::pair<ProbeResult, bool>> ServerCard::badge() const
{
    return m_badge;
}

std::optional<std::pair<ProbeResult, bool>> ServerCard::readBadge() const
{
    const auto s = shown();
    if (!s)
        return std::nullopt;
    const auto& ping = m_model.status().pingMs;
    // The running connection's ping wins, but only when connected and above zero. Connected with a
    // ping of 0, the card falls back to the last probe of that profile, marked false as not live.
    if (m_model.phase() == AppModel::Phase::on && ping && *ping > 0) {
        ProbeResult live;
        live.name = *s;
        live.rtt = *ping;
        return std::pair{live, true};
    }
    if (auto probe = m_model.probeFor(*s))
        return std::pair{*probe, false};
    return std::nullopt;
}

void ServerCard::changed()
{
    // Read here, once per change of the model: layout asks for heights many times.
    m_badge = readBadge();
    // The subtitle and the badge decide how many lines the text takes.
    const int key = heightForWidth(std::max(width(), 1));
    // The height itself serves as the key: a new subtitle with the same number of lines needs a
    // repaint but no layout. The key starts at 0 and no height is below 78 (the box of 46 plus
    // twice 16), so the first change always asks for a layout.
    if (key != m_hintKey) {
        m_hintKey = key;
        updateGeometry();
    }
    update();
}

double ServerCard::textWidth(double cardWidth) const
{
    // Without a badge a card 360 wide leaves 241: the right edge is 360 - 16 - 13 - 14 = 317, the
    // left one 16 + 46 + 14 = 76. A badge takes its own width and another 14. The floor of 1 keeps
    // the width positive in a very narrow card.
    double right = cardWidth - m_look.pad - m_look.chevron - m_look.spacing;
    if (const auto b = badge())
        right -= PingBadge::measure(b->first).width() + m_look.spacing;
    const double left = m_look.pad + m_look.box + m_look.spacing;
    return std::max(1.0, right - left);
}

double ServerCard::subtitleHeight(double textWidth) const
{
    const QFontMetricsF fm(QuibFont::subheadline());
    // The huge height lets the text wrap to as many lines as it needs; the later max() keeps at
    // least one line's height.
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, textWidth, 1e6), Qt::AlignLeft | Qt::TextWordWrap, L(subtitle()));
    return std::max(fm.height(), r.height());
}

int ServerCard::heightForWidth(int width) const
{
    const auto b = badge();
    // The two texts and the width form the memo's key, so anything else that comes to affect the
    // height has to join them, or an old height would be returned. The title is left out because
    // it is always one elided line.
    return m_heights.height({L(subtitle()), b ? PingBadge::text(b->first) : QString()}, width, [this](int w) {
        const double textH =
            QFontMetricsF(QuibFont::headline()).height() + m_look.textSpacing + subtitleHeight(textWidth(w));
        return int(std::ceil(std::max(m_look.box, textH) + 2 * m_look.pad));
    });
}

QSize ServerCard::sizeHint() const
{
    const int width = 360;
    return QSize(width, heightForWidth(width));
}

QSize ServerCard::minimumSizeHint() const
{
    // Counts a single subtitle line; the room for wrapped lines comes from heightForWidth().
    const double textH = QFontMetricsF(QuibFont::headline()).height() + m_look.textSpacing +
                         QFontMetricsF(QuibFont::subheadline()).height();
    return QSize(240, int(std::ceil(std::max(m_look.box, textH) + 2 * m_look.pad)));
}

void ServerCard::paintEvent(QPaintEvent*)
{
    const QuibPalette& pal = QuibTheme::shared().palette();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect());
    quibGlassEffect(p, this, quibRoundedRect(card, m_look.radius), QuibGlass{});
    const QRectF inner = card.adjusted(m_look.pad, m_look.pad, -m_look.pad, -m_look.pad);

    const QRectF box(inner.left(), inner.center().y() - m_look.box / 2, m_look.box, m_look.box);
    QColor ink = pal.ink;
    // Multiplied rather than set, so any transparency the palette's ink already has is kept.
    ink.setAlphaF(float(ink.alphaF() * m_look.boxInkOpacity));
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawEllipse(box);
    const QString f = flag();
    if (f.isEmpty())
        QuibGlyph(QStringLiteral("bolt.fill"), m_look.boltSize).paint(p, box, pal.brand);
    else
        FlagDot::paint(p, box, f, m_look.flagSize);

    // The same right edge as in textWidth(). Moving one without the other would let the text run
    // under the badge.
    const double right = inner.right() - m_look.chevron - m_look.spacing;
    const QRectF chevron(inner.right() - m_look.chevron, inner.center().y() - m_look.chevron / 2,
                         m_look.chevron, m_look.chevron);
    QuibGlyph(QStringLiteral("chevron.right"), m_look.chevron).paint(p, chevron, pal.hint);
    if (const auto b = badge()) {
        const QSizeF size = PingBadge::measure(b->first);
        PingBadge::paint(p, this, QPointF(right - size.width(), inner.center().y() - size.height() / 2),
                         b->first, b->second);
    }

    const double left = box.right() + m_look.spacing;
    const QFont head = QuibFont::headline();
    const QFont sub = QuibFont::subheadline();
    // Takes the full card width, not the inner one, because textWidth() subtracts the padding
    // itself.
    const double w = textWidth(card.width());
    const double h1 = QFontMetricsF(head).height(), h2 = subtitleHeight(w);
    // Title, gap and subtitle are centred as one block, so a wrapped subtitle moves the title up.
    const double top = inner.center().y() - (h1 + m_look.textSpacing + h2) / 2;
    p.setFont(head);
    p.setPen(pal.text);
    p.drawText(QRectF(left, top, w, h1), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(head).elidedText(title(), Qt::ElideRight, w));
    p.setFont(sub);
    p.setPen(pal.hint);
    // The flags and the width match those in subtitleHeight(); with others the lines could break
    // differently and outgrow h2.
    p.drawText(QRectF(left, top + h1 + m_look.textSpacing, w, h2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, L(subtitle()));
}

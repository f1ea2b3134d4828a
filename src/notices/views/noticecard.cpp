/*
 * Builds one notice as a column: a head row, the text when there is any, and a foot row with the
 * buttons. The constructor lays everything out once; afterwards the glass tint is set again
 * whenever the palette changes. Parts that do not apply are not created, and their null pointers
 * are what the accessors turn into an invalid colour or an empty string. The card changes no
 * notice itself: its move button only calls the function it was given.
 */
#include "noticecard.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibplainbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "noticedate.h"
#include "platform/sharedhelpers.h"
#include "platform/urlopener.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The unread dot: a filled circle in a colour the card picks from the palette.
class NoticeDot : public QWidget
{
public:
    NoticeDot(int side, bool warn, QWidget* parent) : QWidget(parent), m_warn(warn)
    {
        setFixedSize(side, side);
        QuibTheme::follow(this);
    }
    QColor color() const
    {
        // Looked up at each call, so a repaint after a palette change draws the new colour.
        const QuibPalette& p = QuibTheme::shared().palette();
        return m_warn ? p.orange : p.brand;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color());
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool m_warn;
};

QuibGlass cardGlass(bool warn, double tint)
{
    QuibGlass glass;
    if (warn) {
        QColor c = QuibTheme::shared().palette().orange;
        // The opacity goes into the colour itself: 0.12 makes the orange 12 percent opaque.
        // Without a warning the glass keeps its default tint.
        c.setAlphaF(float(tint));
        glass.tint = c;
    }
    return glass;
}

} // namespace

// The base is built before m_look exists, so the radius comes from a temporary look. A notice of
// level "warn" loses its warning colours in the read tab, because m_warn needs both conditions.
NoticeCard::NoticeCard(const Notice& notice, bool readTab, bool dot, const QDateTime& now,
                       std::function<void()> move, QWidget* parent)
    : QuibGlassSurface(NoticeCardLook{}.radius, {}, parent), m_notice(notice), m_readTab(readTab),
      m_warn(notice.level == QStringLiteral("warn") && !readTab)
{
    setGlass(cardGlass(m_warn, m_look.warnTint));
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this,
            [this] { setGlass(cardGlass(m_warn, m_look.warnTint)); });
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad);
    column->setSpacing(m_look.spacing);

    auto* head = new QHBoxLayout;
    head->setSpacing(m_look.dotGap);
    if (dot && !readTab) {
        m_dot = new NoticeDot(m_look.dot, m_warn, this);
        head->addWidget(m_dot, 0, Qt::AlignVCenter);
    }
    m_title = new QuibTextLabel(
        notice.title, QuibFont::headline(),
        readTab ? QuibTextLabel::Role(QuibTextLabel::hintRole) : QuibTextLabel::textRole, this);
    m_title->setWordWrap(true);
    // Shown literally: with automatic detection a title that holds tags would be drawn as rich
    // text.
    m_title->setTextFormat(Qt::PlainText);
    head->addWidget(m_title, 1);
    // A time that does not parse leaves the label out, and the title gets the whole row.
    if (const auto at = noticeTime(notice.at)) {
        m_date = new QuibTextLabel(noticeRelativeDate(*at, now, isEnglishUI()), QuibFont::caption(),
                                   QuibTextLabel::hintRole, this);
        head->addWidget(m_date, 0, Qt::AlignTop);
    }
    column->addLayout(head);

    if (!notice.text.isEmpty()) {
        m_text = new QuibTextLabel(notice.text, QuibFont::subheadline(), QuibTextLabel::hintRole, this);
        m_text->setWordWrap(true);
        m_text->setTextFormat(Qt::PlainText);
        column->addWidget(m_text);
    }

    auto* foot = new QHBoxLayout;
    // The button exists only for a link that safeLink accepts. Its handler keeps a copy of that
    // checked URL and does not read the notice again.
    if (const auto url = safeLink(notice.url)) {
        m_link = new QuibPlainButton(L(QStringLiteral("Подробнее")), this);
        m_link->setFont(QuibFont::subheadline(QFont::Medium));
        m_link->setLabelColor(QuibTheme::shared().palette().brand);
        m_link->setCursor(Qt::PointingHandCursor);
        const QUrl link = *url;
        connect(m_link, &QAbstractButton::clicked, this, [link] { UrlOpener::open(link); });
        foot->addWidget(m_link, 0, Qt::AlignVCenter);
    }
    foot->addStretch(1);
    m_move = new QuibPlainButton(readTab ? L(QStringLiteral("Вернуть")) : QString(), this);
    if (readTab) {
        m_move->setFont(QuibFont::subheadline(QFont::Medium));
        m_move->setAccessibleName(L(QStringLiteral("Вернуть")));
    } else {
        m_move->setSymbol(QStringLiteral("checkmark.circle"));
        m_move->setFont(QuibFont::body());
        m_move->setLabelColor(QuibTheme::shared().palette().hint);
        m_move->setAccessibleName(L(QStringLiteral("Прочитано")));
        m_move->setToolTip(L(QStringLiteral("Прочитано")));
    }
    m_move->setMinimumSize(m_look.moveSide, m_look.moveSide);
    // An empty function is allowed; the click then does nothing.
    connect(m_move, &QAbstractButton::clicked, this, [move = std::move(move)] {
        if (move)
            move();
    });
    foot->addWidget(m_move, 0, Qt::AlignVCenter);
    column->addLayout(foot);
}

QColor NoticeCard::dotColor() const
{
    // The header knows the dot only as a QWidget, since its class is local to this file. The cast
    // holds as long as the constructor puts nothing but a NoticeDot into m_dot.
    return m_dot ? static_cast<NoticeDot*>(m_dot)->color() : QColor();
}

QString NoticeCard::dateText() const
{
    return m_date ? m_date->text() : QString();
}

/*
 * Builds the rows that show a value beside a round copy button. The field row puts the value in a
 * label that shortens it to fit; the password row puts it in a button that draws either bullets or
 * the password. Both rows hand the untranslated title and the full value to the caller's copy
 * callback, so neither shortening nor hiding affects what is copied. A click on the password
 * itself only calls the caller's reveal callback; the drawn state changes through setShown() or
 * with a new row.
 */
#include "owncopyrows.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsicon.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Eight bullets whatever the password's length, so the width of the hidden text says nothing about
// it.
const QString bullets = QStringLiteral("••••••••");

QFont glyphFont()
{
    return QuibFont::footnote(QFont::DemiBold);
}

// Glyphs are as tall as a line of the footnote font, so they grow and shrink with that font.
double glyphSize()
{
    return QFontMetricsF(glyphFont()).height();
}

QHBoxLayout* rowLayout(QWidget* row, const SettingsRowsLook& look)
{
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(look.side, look.rowPadY, look.side, look.rowPadY);
    layout->setSpacing(look.gap);
    return layout;
}

} // namespace

OwnCopyButton::OwnCopyButton(const QString& key, QWidget* parent) : QuibReturnButton(parent), m_key(key)
{
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(L(QStringLiteral("Копировать")) + QStringLiteral(": ") + L(key));
    QuibTheme::follow(this);
}

QSize OwnCopyButton::sizeHint() const
{
    const int side = int(std::ceil(m_look.button));
    return {side, side};
}

// Only the inscribed circle takes clicks: in a 32 by 32 button the point (1, 1) lies about 21 from
// the centre, beyond the radius of 16, and is refused.
bool OwnCopyButton::hitButton(const QPoint& pos) const
{
    QPainterPath circle;
    circle.addEllipse(QRectF(rect()));
    return circle.contains(pos);
}

void OwnCopyButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.7);
    const QColor brand = QuibTheme::shared().palette().brand;
    QColor wash = brand;
    wash.setAlphaF(float(m_look.wash));
    p.setPen(Qt::NoPen);
    p.setBrush(wash);
    p.drawEllipse(QRectF(rect()));
    const double g = glyphSize();
    QRectF box(0, 0, g, g);
    box.moveCenter(QRectF(rect()).center());
    QuibGlyph(QStringLiteral("doc.on.doc"), g).paint(p, box, brand);
}

// m_value keeps the whole text while the QLabel's own text may be the shortened one, so callers
// read value(), not text().
OwnValueLabel::OwnValueLabel(const QString& value, QWidget* parent) : QLabel(parent), m_value(value)
{
    setFont(QuibFont::body());
    // Keeps a value that looks like markup from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    const auto recolor = [this] {
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, QuibTheme::shared().palette().hint);
        setPalette(pal);
    };
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, recolor);
    recolor();
    refit();
}

void OwnValueLabel::setValue(const QString& value)
{
    m_value = value;
    // The size hint depends on the value, and a new value at an unchanged width brings no resize
    // event, so the layout and the shown text are both refreshed here.
    updateGeometry();
    refit();
}

// Measured from the full value: a hint taken from the shortened text would keep a once squeezed
// label from asking for its room back.
QSize OwnValueLabel::sizeHint() const
{
    const QFontMetricsF fm(font());
    return QSize(int(std::ceil(fm.horizontalAdvance(m_value))), int(std::ceil(fm.height())));
}

// Zero width lets the layout squeeze the value as far as it must; refit() then shortens it.
QSize OwnValueLabel::minimumSizeHint() const
{
    return QSize(0, int(std::ceil(QFontMetricsF(font()).height())));
}

void OwnValueLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refit();
}

void OwnValueLabel::refit()
{
    const QString fitted = QFontMetrics(font()).elidedText(m_value, Qt::ElideMiddle, std::max(0, width()));
    // Setting the same text again would cost a needless relayout on each resize.
    if (fitted != text())
        setText(fitted);
}

OwnFieldRow::OwnFieldRow(const QString& icon, const QString& title, const QString& value, const OwnCopy& copy,
                         QWidget* parent)
    : QWidget(parent), m_title(title)
{
    auto* row = rowLayout(this, m_look);
    row->addWidget(new SettingsIcon(icon, true), 0, Qt::AlignVCenter);
    auto* label = new QuibTextLabel(L(title), QuibFont::body(), QuibTextLabel::textRole);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(label);
    row->addSpacing(OwnCopyLook().minGap);
    m_value = new OwnValueLabel(value);
    row->addWidget(m_value, 1);
    m_copy = new OwnCopyButton(title);
    // Two rows may share a title (the server's address, the proxy's): the value tells them apart.
    m_copy->setAccessibleName(m_copy->accessibleName() + u' ' + value);
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    // The lambda owns copies of the callback, title and value, because the constructor's
    // references are gone by the time of a click. An empty callback would throw on that click.
    connect(m_copy, &QAbstractButton::clicked, this, [copy, title, value] { copy(title, value); });
}

OwnRevealButton::OwnRevealButton(const QString& password, bool shown, QWidget* parent)
    : QuibReturnButton(parent), m_password(password), m_shown(shown)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    QuibTheme::follow(this);
    setShown(shown);
}

void OwnRevealButton::setShown(bool shown)
{
    m_shown = shown;
    setAccessibleName(L(shown ? QStringLiteral("Скрыть пароль") : QStringLiteral("Показать пароль")));
    // Bullets and password differ in both text and font, so the hint changes with the state;
    // update() covers the case where the size stays the same.
    updateGeometry();
    update();
}

QString OwnRevealButton::shownText() const
{
    return m_shown ? m_password : bullets;
}

QFont OwnRevealButton::textFont() const
{
    if (!m_shown)
        return QuibFont::body();
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(QuibFont::body().pointSizeF());
    return mono;
}

// Text, gap and glyph side by side: a text 100 wide with a glyph of 16 asks for 100 + 8 + 16 =
// 124.
QSize OwnRevealButton::sizeHint() const
{
    const QFontMetricsF fm(textFont());
    const double w = fm.horizontalAdvance(shownText()) + m_look.revealSpacing + glyphSize();
    return QSize(int(std::ceil(w)), int(std::ceil(std::max(fm.height(), glyphSize()))));
}

// Room for the glyph and its gap only; the text may be shortened away entirely.
QSize OwnRevealButton::minimumSizeHint() const
{
    return QSize(int(std::ceil(glyphSize() + m_look.revealSpacing)), sizeHint().height());
}

void OwnRevealButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        p.setOpacity(0.7);
    const QuibPalette& palette = QuibTheme::shared().palette();
    const double g = glyphSize();
    const QRectF glyph(width() - g, (height() - g) / 2, g, g);
    QuibGlyph(m_shown ? QStringLiteral("eye.slash") : QStringLiteral("eye"), g)
        .paint(p, glyph, palette.brand);
    const QFont font = textFont();
    // What is left of the glyph and its gap: at width 200 with a glyph of 16 the glyph starts at
    // 184 and the text gets 176. The clamp keeps a very narrow button from a negative width.
    const double room = std::max(0.0, glyph.left() - m_look.revealSpacing);
    p.setFont(font);
    p.setPen(palette.hint);
    p.drawText(QRectF(0, 0, room, height()), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(font).elidedText(shownText(), Qt::ElideMiddle, room));
}

OwnPasswordRow::OwnPasswordRow(const QString& password, bool shown, std::function<void()> reveal,
                               const OwnCopy& copy, QWidget* parent)
    : QWidget(parent)
{
    auto* row = rowLayout(this, m_look);
    row->addWidget(new SettingsIcon(QStringLiteral("lock.fill"), true), 0, Qt::AlignVCenter);
    auto* label = new QuibTextLabel(L(QStringLiteral("Пароль")), QuibFont::body(), QuibTextLabel::textRole);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(label);
    row->addSpacing(OwnCopyLook().minGap);
    m_reveal = new OwnRevealButton(password, shown);
    row->addWidget(m_reveal, 1);
    connect(m_reveal, &QAbstractButton::clicked, this, [reveal] { reveal(); });
    // The button's spoken name stays the bare title; unlike in the field row, the value is not
    // added, so the password is not read out.
    m_copy = new OwnCopyButton(QStringLiteral("Пароль"));
    row->addWidget(m_copy, 0, Qt::AlignVCenter);
    connect(m_copy, &QAbstractButton::clicked, this,
            [copy, password] { copy(QStringLiteral("Пароль"), password); });
}

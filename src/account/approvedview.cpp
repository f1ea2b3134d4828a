/*
 * Builds the confirmation as one column and drives its entrance from a single progress number. The
 * constructor creates the widgets, hangs opacity effects on the title block and both buttons, then
 * calls apply() at progress 0, so the animated parts start invisible. The first show event sends
 * the progress to 1 on a spring, and the progress callback runs apply(), which turns the number
 * into opacity, disc scale and title offset. The explanation text takes no part in this.
 */
#include "approvedview.h"

#include "account/glyphdisc.h"
#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "model/regionnames.h"
#include "platform/desktopprobes.h"
#include "platform/sharedhelpers.h"

#include <QGraphicsOpacityEffect>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// Holds one widget at its own size and draws it `offset` points below its place, so a
// moving block never moves the column around it.
class OffsetHolder final : public QWidget
{
public:
    explicit OffsetHolder(QWidget* child) : m_child(child)
    {
        // The holder becomes the child's Qt parent and deletes it with itself. It has no layout,
        // so the size functions below and place() do a layout's work.
        child->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    void setOffset(double offset)
    {
        // Rounded to whole pixels: 3.6 becomes 4 and -0.4 becomes 0. A negative offset puts the
        // child above its place.
        m_offset = int(std::lround(offset));
        place();
    }
    QSize sizeHint() const override { return m_child->sizeHint(); }
    // The height follows the width (heightForWidth), so only the width has a floor.
    QSize minimumSizeHint() const override { return QSize(m_child->minimumSizeHint().width(), 0); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        // A child whose height does not depend on its width has no useful answer here, so its size
        // hint stands in.
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(w) : m_child->sizeHint().height();
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    // The child gets the holder's full size and only its top edge moves. The holder's own geometry
    // stays as it is, so an offset causes no new layout of the column.
    void place() { m_child->setGeometry(0, m_offset, width(), height()); }
    QWidget* m_child;
    int m_offset = 0;
};
} // namespace

QString ApprovedView::deviceLine(const DeviceLoginInfo& info)
{
    // A name "Pixel" with no type label and a country that resolves to "Germany" gives "Pixel ·
    // Germany". With no usable part the result is an empty string.
    QStringList parts;
    if (!info.deviceName.isEmpty())
        parts << info.deviceName;
    if (const std::optional<QString> label = deviceTypeLabel(info.deviceType); label && !label->isEmpty())
        parts << L(*label);
    if (info.country) {
        // The region name follows the language of the interface. A code without a known name is
        // left out, not shown raw.
        const char* locale = isEnglishUI() ? "en_US" : "ru_RU";
        if (const std::optional<QString> region = regionnames::name(info.country->toUpper(), locale);
            region && !region->isEmpty())
            parts << *region;
    }
    return parts.join(QStringLiteral(" · "));
}

ApprovedView::ApprovedView(std::optional<DeviceLoginInfo> device, std::function<void()> again,
                           std::function<void()> finish, QWidget* parent)
    : QWidget(parent), m_device(std::move(device))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_look.spacing);

    m_parts.disc = new GlyphDisc(QStringLiteral("checkmark"));
    column->addWidget(m_parts.disc, 0, Qt::AlignHCenter);

    // The title block moves inside a holder of its own size, so the column stays put.
    m_parts.titleBlock = new QWidget;
    auto* titles = new QVBoxLayout(m_parts.titleBlock);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(4);
    m_parts.title = new QuibTextLabel(L(QStringLiteral("Вход разрешён")), QuibFont::title3(QFont::Bold),
                                      QuibTextLabel::textRole);
    m_parts.title->setAlignment(Qt::AlignCenter);
    titles->addWidget(m_parts.title);
    if (m_device) {
        // The device's name is the service's text.
        m_parts.device =
            new QuibTextLabel(deviceLine(*m_device), QuibFont::subheadline(), QuibTextLabel::hintRole);
        m_parts.device->setTextFormat(Qt::PlainText);
        m_parts.device->setAlignment(Qt::AlignCenter);
        m_parts.device->setWordWrap(true);
        titles->addWidget(m_parts.device);
    }
    m_titleHolder = new OffsetHolder(m_parts.titleBlock);
    column->addWidget(m_titleHolder);

    auto* text = new QuibTextLabel(
        L(QStringLiteral("Устройство входит в ваш аккаунт — через пару секунд на нём откроется QUIB.")),
        QuibFont::footnote(), QuibTextLabel::hintRole);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setContentsMargins(m_look.textPad, 0, m_look.textPad, 0);
    column->addWidget(text);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(m_look.buttonSpacing);
    m_parts.finish = new QuibGlassButton(L(QStringLiteral("Готово")), true);
    m_parts.finish->setTint(QuibTheme::shared().palette().emeraldStrong);
    // The button is the connection's context, so the captured pointer is not used after the button
    // is destroyed.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_parts.finish,
            [b = m_parts.finish] { b->setTint(QuibTheme::shared().palette().emeraldStrong); });
    m_parts.again = new QuibGlassButton(L(QStringLiteral("Ещё одно устройство")), false);
    buttons->addWidget(m_parts.finish);
    buttons->addWidget(m_parts.again);
    column->addLayout(buttons);
    // The callback is copied into the handler. Either callback may be empty, and calling an empty
    // std::function would throw, hence the check.
    connect(m_parts.finish, &QAbstractButton::clicked, this, [finish] {
        if (finish)
            finish();
    });
    connect(m_parts.again, &QAbstractButton::clicked, this, [again] {
        if (again)
            again();
    });

    // A graphics effect belongs to one widget at a time, so each faded widget needs its own. The
    // widget owns the effect set on it.
    m_titleFade = new QGraphicsOpacityEffect(m_parts.titleBlock);
    m_parts.titleBlock->setGraphicsEffect(m_titleFade);
    m_finishFade = new QGraphicsOpacityEffect(m_parts.finish);
    m_parts.finish->setGraphicsEffect(m_finishFade);
    m_againFade = new QGraphicsOpacityEffect(m_parts.again);
    m_parts.again->setGraphicsEffect(m_againFade);
    // This comes last because apply() uses the disc, the holder and all three effects. The direct
    // call below sets the starting look before anything is shown.
    m_progress.setCallback([this] { apply(); });
    apply();
}

QSize ApprovedView::minimumSizeHint() const
{
    return QSize(QWidget::minimumSizeHint().width(), 0);
}

bool ApprovedView::reduceMotion() const
{
    return DesktopProbes::shared().reduceMotion();
}

double ApprovedView::titleOffset() const
{
    // At progress 0.25 the block is 8 * 0.75 = 6 below its place. Once a spring passes 1, the
    // offset turns slightly negative.
    return reduceMotion() ? 0.0 : m_look.rise * (1.0 - m_progress.value());
}

void ApprovedView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again when the view is hidden and shown. Only the first one starts the
    // entrance.
    if (m_shown)
        return;
    m_shown = true;
    m_progress.animateTo(1.0, QuibTiming::spring(m_look.response, m_look.damping));
    apply();
}

void ApprovedView::apply()
{
    const double t = m_progress.value();
    // A spring can run past 1, which is no valid opacity, so the value is clamped here. The scale
    // below uses the raw value and keeps the bounce: 1.1 gives 0.5 + 0.5 * 1.1 = 1.05.
    const double opacity = std::clamp(t, 0.0, 1.0);
    m_parts.disc->setOpacity(opacity);
    m_parts.disc->setScale(reduceMotion() ? 1.0 : m_look.startScale + (1.0 - m_look.startScale) * t);
    m_titleFade->setOpacity(opacity);
    m_finishFade->setOpacity(opacity);
    m_againFade->setOpacity(opacity);
    // The header knows the holder only as a QWidget, since its class is local to this file. The
    // cast holds because the constructor stores an OffsetHolder there and nothing replaces it.
    static_cast<OffsetHolder*>(m_titleHolder)->setOffset(titleOffset());
}

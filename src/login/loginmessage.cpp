#include "loginmessage.h"

#include "core/l10n.h"
#include "design/controls/glyphview.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"
#include "design/kit/copybutton.h"
#include "design/motion/quibtiming.h"
#include "design/motion/quibtransitionlayer.h"
#include "platform/accessibility.h"
#include "platform/announcer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
struct LoginMessageLook
{
    double iconSize = 16;
    int spacing = 6;
    double rise = -0.6; // of its own height: it comes from above
    double response = 0.5;
};

// Asks for the width of its text on one line: QLabel's own guess for a wrapped text is a
// fraction of that, which broke a short message in two with room to spare.
class MessageLabel final : public QLabel
{
public:
    using QLabel::QLabel;
    QSize sizeHint() const override
    {
        const QMargins m = contentsMargins();
        const int oneLine = fontMetrics().horizontalAdvance(text()) + 2 * margin() + m.left() + m.right() + 1;
        return {oneLine, heightForWidth(oneLine)};
    }
};

QuibTransition slideFromTop()
{
    const LoginMessageLook look;
    const QuibLift from{1.0, 0.0, 0.0, look.rise};
    const QuibTiming timing = QuibTiming::spring(look.response, 1.0);
    return {from, from, timing, timing};
}
} // namespace

LoginMessage::LoginMessage(QWidget* parent) : QWidget(parent)
{
    const LoginMessageLook look;
    m_line = new QWidget;
    auto* lines = new QVBoxLayout(m_line);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* text = new QWidget(m_line);
    auto* row = new QHBoxLayout(text);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(look.spacing);
    m_icon = new GlyphView(QStringLiteral("exclamationmark.triangle.fill"), look.iconSize, text);
    // A text that wraps takes the whole line; the triangle keeps its size beside it.
    m_icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_label = new MessageLabel(text);
    m_label->setFont(QuibFont::callout());
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The triangle stays beside the text, and the two are centred together.
    row->addStretch(1);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addWidget(m_label, 0);
    row->addStretch(1);
    // One text for a reader; the triangle is decoration.
    Accessibility::hide(m_icon);
    Accessibility::Description a11y;
    a11y.role = QAccessible::StaticText;
    a11y.name = [this] { return shownText(); };
    a11y.combined = true;
    Accessibility::describe(text, a11y);
    lines->addWidget(text);
    // Under the text, what it offers to copy (an address the desktop could not open);
    // the context menu copies that too, else the text.
    m_copy = new CopyButton(m_line);
    lines->addWidget(m_copy, 0, Qt::AlignHCenter);
    m_copy->offerInMenu(text, [this] { return shownText(); });
    m_layer = new QuibTransitionLayer(m_line, this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_layer->setShownNow(false);
    connect(m_layer, &QuibTransitionLayer::transitionFinished, this, [this](bool shown) {
        if (!shown && !m_key)
            hide();
    });
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, this, &LoginMessage::recolor);
    recolor();
    hide();
}

void LoginMessage::recolor()
{
    const QColor orange = QuibTheme::shared().palette().orange;
    m_icon->setColor(orange);
    QPalette p = m_label->palette();
    p.setColor(QPalette::WindowText, orange);
    m_label->setPalette(p);
}

void LoginMessage::setMessage(const std::optional<QString>& key)
{
    if (key == m_key)
        return;
    m_key = key;
    if (key) {
        m_copy->follow(key);
        m_label->setText(L(*key));
        // Readers hear a refusal even when the focus stays in the field; once, from the
        // form on screen (the form a code screen slid over shows the same message).
        if (!parentWidget() || parentWidget()->isVisible())
            Announcer::shared().announce(m_label->text(), m_line);
        show();
        updateGeometry();
        m_layer->setShown(true, slideFromTop());
    } else {
        m_layer->setShown(false, slideFromTop());
    }
}

QWidget* LoginMessage::icon() const
{
    return m_icon;
}

QString LoginMessage::shownText() const
{
    return isVisible() || m_key ? m_label->text() : QString();
}

QSize LoginMessage::sizeHint() const
{
    return m_line->sizeHint();
}

int LoginMessage::heightForWidth(int width) const
{
    return m_line->layout()->totalHeightForWidth(width);
}

void LoginMessage::resizeEvent(QResizeEvent*)
{
    m_layer->setGeometry(rect());
}

/*
 * Builds a selectable option row and keeps it in step with its caller's getter. A click runs the
 * pick callback, then refreshes the whole window, so the row that loses the choice updates along
 * with the one that gains it. The last answer read drives the checked state, the accessible state
 * and the animated presence, which the mark reads by reference at each paint.
 */
#include "settingschoice.h"

#include "platform/accessibility.h"

#include "platform/haptics.h"

#include "core/l10n.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingstexts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {
const QString checkGlyph = QStringLiteral("checkmark.circle.fill");

// The check mark, scaled about its centre and faded by its presence.
class CheckMark final : public QWidget
{
public:
    CheckMark(const QuibAnimatedValue& presence, double hiddenScale)
        : m_presence(presence), m_hidden(hiddenScale)
    {
        const QSizeF s = glyph().naturalSize();
        // The size is fixed at the full glyph, so the texts don't shift as the mark comes and
        // goes.
        setFixedSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
        QuibTheme::follow(this);
    }
    static QuibGlyph glyph() { return QuibGlyph(checkGlyph, 18); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const double v = m_presence.value();
        if (v <= 0.0)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(std::clamp(v, 0.0, 1.0));
        // Presence may pass 1 while the spring settles: 1.02 paints at opacity 1 and scale 1.02.
        // The lower bound keeps the scale above zero.
        const double s = std::max(m_hidden, v);
        const QPointF c = QRectF(rect()).center();
        // Scaling works from the origin, so the centre is moved there and back. With the centre at
        // (9, 9) and scale 0.5, corner (0, 0) lands on (4.5, 4.5).
        p.translate(c);
        p.scale(s, s);
        p.translate(-c);
        glyph().paint(p, QRectF(rect()), QuibTheme::shared().palette().brand);
    }

private:
    const QuibAnimatedValue& m_presence;
    double m_hidden;
};
} // namespace

// Members initialise in declaration order: the getter must stay declared before the selection it
// supplies, and that before the presence. The getter is called here unconditionally, so it must
// not be empty; an empty pick is allowed.
SettingsChoice::SettingsChoice(const QString& title, const std::optional<QString>& subtitle,
                               std::function<bool()> selected, std::function<void()> pick, QWidget* parent)
    : QuibPlainButton(QString(), parent), m_selectedGetter(std::move(selected)), m_pick(std::move(pick)),
      m_selected(m_selectedGetter()), m_check(m_selected ? 1.0 : 0.0)
{
    setCheckable(true);
    setChecked(m_selected);
    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(m_look.side, m_look.choicePadY, m_look.side, m_look.choicePadY);
    row->setSpacing(m_look.gap);
    auto* texts = new SettingsTexts(title, subtitle);
    row->addWidget(texts, 1);
    m_mark = new CheckMark(m_check, m_look.checkHiddenScale);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    setContent(body);
    // One of the options around it, checked and selected while it is the current one.
    Accessibility::Description a11y;
    a11y.role = QAccessible::RadioButton;
    a11y.name = [texts] { return texts->title()->text(); };
    a11y.description = [texts] { return texts->subtitleText(); };
    // Reads the stored answer, not isChecked(), which a click flips before the caller has decided.
    a11y.checked = [this] { return m_selected; };
    a11y.selected = a11y.checked;
    a11y.combined = true;
    Accessibility::describe(this, a11y);
    setAccessibleName(L(title));
    m_check.setCallback([this] { m_mark->update(); });
    connect(this, &QAbstractButton::clicked, this, &SettingsChoice::onClicked);
}

void SettingsChoice::onClicked()
{
    // The callback may destroy this row, for instance by rebuilding the screen, so no member is
    // touched afterwards until the pointer is checked.
    QPointer<SettingsChoice> self(this);
    if (m_pick)
        m_pick();
    if (!self)
        return;
    // A click flips a checkable button by itself; what shows is the caller's answer.
    setChecked(m_selected);
    SettingsRows::refresh(window());
}

void SettingsChoice::refresh()
{
    const bool now = m_selectedGetter();
    setChecked(now);
    if (now == m_selected)
        return;
    // Stored before the notification, because the accessible getters read it. The flags set below
    // name which states changed, not their new values.
    m_selected = now;
    QAccessible::State changed;
    changed.checked = true;
    changed.selected = true;
    Accessibility::stateChanged(this, changed);
    if (m_checkMoves)
        m_check.animateTo(now ? 1.0 : 0.0, QuibTiming::spring(m_look.checkResponse, m_look.checkDamping));
    else
        m_check.jumpTo(now ? 1.0 : 0.0);
    Haptics::shared().request(Haptics::Kind::selection);
    Q_EMIT selectionFeedback();
}

/*
 * Turns the model's post-quantum counters into nothing, a line with a spinner, or a card with a
 * button. The constructor builds both line and card once; after that refresh() only switches their
 * visibility and texts. The model's status, vpn and busy signals all end in refresh(), which asks
 * shows() for the state and fills just the part that is on screen. A click on the button goes to
 * connectWithout(), which hands the work to the model, and later changes come back through the
 * same signals.
 */
#include "pqtriesview.h"

#include "core/l10n.h"
#include "design/controls/glyphline.h"
#include "design/controls/minispinner.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibglassbutton.h"
#include "design/controls/quibglasssurface.h"
#include "design/controls/quibglyph.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"
#include "design/kit/focushold.h"
#include "model/appmodel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The small spinner before the retry text; it turns only while on screen.
class LineSpinner final : public QWidget
{
public:
    LineSpinner(int side, QWidget* parent) : QWidget(parent), m_spinner([this] { update(); })
    {
        setFixedSize(side, side);
    }

protected:
    // Hiding m_line hides this child with it, so refresh() stops the spinner without having to
    // know about it.
    void showEvent(QShowEvent*) override { m_spinner.setRunning(true); }
    void hideEvent(QHideEvent*) override { m_spinner.setRunning(false); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_spinner.paint(p, QRectF(rect()), QuibTheme::shared().palette().hint);
    }

private:
    MiniSpinner m_spinner;
};
} // namespace

PQTriesView::PQTriesView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    m_line = new QWidget(this);
    auto* row = new QHBoxLayout(m_line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_look.lineSpacing);
    // Equal stretches at both ends keep the spinner and its text centred as one group.
    row->addStretch(1);
    row->addWidget(new LineSpinner(m_look.spinner, m_line));
    m_lineLabel =
        new QuibTextLabel(QString(), QuibFont::footnote(), [](const QuibPalette& p) { return p.hint; });
    // Wraps in a narrow window instead of setting home's least width.
    m_lineLabel->setWordWrap(true);
    m_lineLabel->setAlignment(Qt::AlignHCenter);
    row->addWidget(m_lineLabel);
    row->addStretch(1);
    column->addWidget(m_line);

    QColor tint = QuibTheme::shared().palette().orange;
    tint.setAlphaF(float(m_look.tintOpacity));
    m_card = new QuibGlassSurface(m_look.radius, QuibGlass{tint, false}, this);
    // The glass holds a plain colour, not a role that looks one up, so the tint has to be built
    // again for each new palette. With the card as context the connection ends when the card does.
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_card, [this] {
        QColor t = QuibTheme::shared().palette().orange;
        t.setAlphaF(float(m_look.tintOpacity));
        m_card->setGlass(QuibGlass{t, false});
    });
    auto* card = new QVBoxLayout(m_card);
    card->setContentsMargins(m_look.pad, m_look.pad, m_look.pad, m_look.pad);
    card->setSpacing(m_look.spacing);
    m_cardTitle =
        new GlyphLine(QStringLiteral("lock.trianglebadge.exclamationmark"), QString(),
                      QuibFont::callout(QFont::DemiBold), [](const QuibPalette& p) { return p.orange; });
    card->addWidget(m_cardTitle);
    auto* about =
        new QuibTextLabel(L(QStringLiteral("Подключитесь без неё — связь будет зашифрована как обычно. "
                                           "Включить обратно можно в расширенных настройках.")),
                          QuibFont::footnote(), [](const QuibPalette& p) { return p.hint; });
    about->setAlignment(Qt::AlignCenter);
    about->setWordWrap(true);
    card->addWidget(about);
    m_button = new QuibGlassButton(L(QStringLiteral("Подключиться без неё")), true, m_card);
    card->addWidget(m_button, 0, Qt::AlignHCenter);
    connect(m_button, &QAbstractButton::clicked, this, &PQTriesView::connectWithout);
    // Disabled while the model works on it: the keyboard waits near and comes back.
    FocusHold::keepNear(m_button);
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, m_button,
            [this] { m_button->setTint(QuibTheme::shared().palette().emeraldStrong); });
    m_button->setTint(QuibTheme::shared().palette().emeraldStrong);
    column->addWidget(m_card);

    // Comes after the line, card and button are made, since refresh() touches all three. The
    // direct call sets the first state without waiting for a signal.
    connect(&model, &AppModel::statusChanged, this, &PQTriesView::refresh);
    connect(&model, &AppModel::vpnChanged, this, &PQTriesView::refresh);
    connect(&model, &AppModel::busyChanged, this, &PQTriesView::refresh);
    refresh();
}

bool PQTriesView::active() const
{
    // A status without pqMode counts as off. Once connected the view goes away, even if the status
    // still carries a failure count.
    return m_model.status().pqMode.value_or(false) && m_model.vpn() != VpnStatus::connected;
}

qint64 PQTriesView::tries() const
{
    return m_model.status().pqFails.value_or(0);
}

qint64 PQTriesView::max() const
{
    return m_model.status().pqTries.value_or(m_look.defaultMax);
}

PQTriesView::Shows PQTriesView::shows() const
{
    // The card is tested first because at the limit both conditions hold: 2 failures of 5 give the
    // line, 5 of 5 the card. A reported limit of 0 gives the card with no failure at all.
    if (active() && tries() >= max())
        return Shows::card;
    if (active() && m_model.status().pqFails.value_or(0) >= 1)
        return Shows::line;
    return Shows::nothing;
}

QString PQTriesView::lineText() const
{
    // The count holds failed tries, so the one under way is one more: after 2 failures of 5 it
    // reads 3 of 5. The line shows only below the limit, so the number never passes it.
    return L(QStringLiteral("Квантовая защита не включилась. Пробую ещё раз (%lld из %lld)…"),
             {QString::number(tries() + 1), QString::number(max())});
}

QString PQTriesView::cardTitle() const
{
    const auto fails = m_model.status().pqFails;
    // Reached when the limit is zero or less and nothing has failed yet; a title with counts would
    // then have no tries to report.
    if (!fails || *fails < 1)
        return L(QStringLiteral("Квантовая защита сейчас недоступна"));
    return L(QStringLiteral("Квантовая защита не включилась: %lld из %lld попыток"),
             {QString::number(*fails), QString::number(max())});
}

void PQTriesView::refresh()
{
    const Shows s = shows();
    m_line->setVisible(s == Shows::line);
    m_card->setVisible(s == Shows::card);
    if (s == Shows::line)
        m_lineLabel->setText(lineText());
    if (s == Shows::card)
        m_cardTitle->setText(cardTitle());
    m_button->setEnabled(!m_model.busy());
    setVisible(s != Shows::nothing);
}

void PQTriesView::connectWithout()
{
    // The button's state dates from the last refresh(), so the model is asked again before a
    // second task could start.
    if (m_model.busy())
        return;
    // The model outlives the screen; the task runs to its end on its own.
    AppModel::detach(m_model.connectWithoutPQ());
}

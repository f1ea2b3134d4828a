/*
 * Sets a wheel and a text side by side in a centred row; the show and hide events start and stop
 * the spinner, whose callback makes the wheel repaint itself from the spinner's state.
 */
#include "loadingline.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtextlabel.h"
#include "design/controls/quibtheme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
struct LoadingLook
{
    int wheel = 18, gap = 8, top = 40;
};
} // namespace

class LoadingLine::Wheel final : public QWidget
{
public:
    // Fixed, so the stretches on both sides of the row take up the spare width and the wheel keeps
    // its square.
    Wheel(const MiniSpinner& spinner, int side) : m_spinner(spinner) { setFixedSize(side, side); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        m_spinner.paint(p, QRectF(rect()), QuibTheme::shared().palette().hint);
    }

private:
    const MiniSpinner& m_spinner;
};

LoadingLine::LoadingLine(const QString& text, QWidget* parent)
    : QWidget(parent), m_spinner([this] {
          // The wheel is created later, in the constructor's body. m_wheel is declared before
          // m_spinner, so it is already null here if a callback comes early.
          if (m_wheel)
              m_wheel->update();
      })
{
    const LoadingLook look;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, look.top, 0, 0);
    row->setSpacing(look.gap);
    row->addStretch(1);
    m_wheel = new Wheel(m_spinner, look.wheel);
    row->addWidget(m_wheel, 0, Qt::AlignVCenter);
    row->addWidget(new QuibTextLabel(L(text), QuibFont::footnote(), QuibTextLabel::hintRole), 0,
                   Qt::AlignVCenter);
    row->addStretch(1);
}

void LoadingLine::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spinner.setRunning(true);
}

void LoadingLine::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spinner.setRunning(false);
}

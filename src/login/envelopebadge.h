#pragma once
// The envelope over the code cells: the brand envelope symbol on a faint brand disc. It
// bounces once each time bounce() is called.

#include "design/controls/quibglyph.h"
#include "design/motion/quibanimatedvalue.h"

#include <QWidget>

struct EnvelopeBadgeLook
{
    double diameter = 72, glyph = 34, discAlpha = 0.14;
    double bounceSeconds = 0.5, bounceScale = 0.22;
};

class EnvelopeBadge final : public QWidget
{
    Q_OBJECT
public:
    explicit EnvelopeBadge(QWidget* parent = nullptr);

    void bounce();
    int bounces() const { return m_bounces; }
    double shownScale() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EnvelopeBadgeLook m_look;
    QuibGlyph m_glyph;
    QuibAnimatedValue m_bounce{1.0};
    int m_bounces = 0;
};

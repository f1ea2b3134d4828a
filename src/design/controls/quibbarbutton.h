#pragma once
// The toolbar button: one line of semibold subheadline text (or a glyph) on an
// interactive glass capsule. No press animation.

#include "design/controls/quibbuttonlabel.h"

#include <QAbstractButton>

struct QuibBarButtonLook
{
    double padX = 12, minSide = 36;
    double disabledOpacity = 0.45, pressedOpacity = 0.75;
};

class QuibBarButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QuibBarButton(const QString& text = QString(), QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    double shownOpacity() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QuibButtonLabel label() const { return {text(), m_symbol}; }
    QFont labelFont() const;

    QuibBarButtonLook m_look;
    QString m_symbol;
};

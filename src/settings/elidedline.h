#pragma once
// One line of text from outside (a device's name, a host) that never widens its row: it
// is cut with "…" at whatever width it gets, at the end or in the middle. Control
// characters, which a font draws as boxes, are shown as blanks or left out; a
// right-to-left text keeps its own order and stays at the row's leading edge.

#include "design/controls/quibtextlabel.h"

class ElidedLine final : public QuibTextLabel
{
public:
    ElidedLine(const QString& text, const QFont& font, Role role, Qt::TextElideMode mode = Qt::ElideRight,
               QWidget* parent = nullptr);

    const QString& fullText() const { return m_full; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();
    QString m_full;
    Qt::TextElideMode m_mode;
};

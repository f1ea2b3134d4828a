#pragma once
// A glass button whose action cannot be undone ("Отвязать", "Удалить все
// переопределения"): its label is drawn in the destructive red.

#include "design/controls/quibglassbutton.h"

class DestructiveButton final : public QuibGlassButton
{
    Q_OBJECT
public:
    explicit DestructiveButton(const QString& text, const QString& symbol = QString(), QWidget* parent = nullptr);

    static QColor labelColor();

protected:
    void paintContent(QPainter& painter) override;

private:
    QString m_symbol;
};

#pragma once
// A glass button whose action cannot be undone ("Отвязать", "Удалить все
// переопределения"): its label is drawn in the destructive red.

#include "design/controls/quibglassbutton.h"

class DestructiveButton final : public QuibGlassButton
{
    Q_OBJECT
public:
    explicit DestructiveButton(const QString& text, const QString& symbol = QString(),
                               QWidget* parent = nullptr);

    static QColor labelColor();
    // The capsule's wash and edge on the dark theme, as the red's opacity.
    static constexpr float darkWash = 0.16f, darkEdge = 0.45f;

protected:
    void paintContent(QPainter& painter) override;

private:
    QString m_symbol;
};

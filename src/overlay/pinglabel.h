#pragma once
// A one-line text in one colour whose digits all take the same width, so a changing
// ping does not make the rest of the text jump. Drawn left-aligned, centred vertically.

#include <QColor>
#include <QString>
#include <QWidget>

namespace overlay {

class PingLabel final : public QWidget
{
    Q_OBJECT
public:
    explicit PingLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    QColor color() const { return m_color; }
    void setText(const QString& text, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace overlay

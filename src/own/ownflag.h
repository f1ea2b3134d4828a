#pragma once
// The round badge of an own server: its flag, or the server-rack glyph when no
// country is known, on a faint ink circle. Hidden from accessibility.

#include <QWidget>

struct OwnFlagLook
{
    double wash = 0.08, glyphScale = 0.5;
};

class OwnFlag final : public QWidget
{
    Q_OBJECT
public:
    OwnFlag(QString flag, double size, QWidget* parent = nullptr);
    void setFlag(const QString& flag);
    const QString& flag() const { return m_flag; }
    // True when the glyph stands in for a flag.
    bool showsGlyph() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OwnFlagLook m_look;
    QString m_flag;
    double m_size;
};

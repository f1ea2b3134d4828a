#pragma once
// The texts of an own server's card or header: the display name (up to a line limit,
// wrapped, the last line shortened) over the state text in the state's colour.

#include "design/controls/heightmemo.h"

#include <QFont>
#include <QWidget>

class OwnCardTexts final : public QWidget
{
    Q_OBJECT
public:
    OwnCardTexts(int nameLines, QWidget* parent = nullptr);
    // Name as shown; state as the service reports it.
    void setTexts(const QString& name, const QString& state);
    QString name() const { return m_name; }
    QString stateText() const; // looked up

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList nameLines(double width) const;

    int m_maxLines;
    int m_spacing = 2;
    QString m_name;
    QString m_state;
    // Heights depend on the name and the faces only.
    struct Measured
    {
        QString name;
        QFont nameFont, stateFont;
        bool operator==(const Measured&) const = default;
    };
    mutable HeightMemo<Measured> m_heights;
};

#pragma once
// A tab button's label: the symbol above the title, both in one colour.

#include <QWidget>

class GlyphView;
class QLabel;

class TabFace final : public QWidget
{
    Q_OBJECT
public:
    TabFace(double iconSize, int spacing, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol);
    QString symbol() const;
    void setTitle(const QString& title);
    QString title() const;
    void setColor(const QColor& color);

private:
    GlyphView* m_icon;
    QLabel* m_title;
};

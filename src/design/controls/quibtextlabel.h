#pragma once
// A text label whose colour is a role of the current palette; it recolours itself on
// every theme change, so no view keeps a stale colour.

#include "design/controls/quibpalette.h"

#include <QLabel>
#include <QList>

#include <functional>
#include <utility>

class QuibTextLabel : public QLabel
{
    Q_OBJECT
public:
    using Role = std::function<QColor(const QuibPalette&)>;

    QuibTextLabel(const QString& text, const QFont& font, Role role, QWidget* parent = nullptr);
    void setRole(Role role);

    static QColor textRole(const QuibPalette& p) { return p.text; }
    static QColor hintRole(const QuibPalette& p) { return p.hint; }

    int heightForWidth(int width) const override;

private:
    void applyColor();
    Role m_role;
    // The heights for the last few widths, and what they were measured for.
    struct Measured
    {
        QString text;
        QFont font;
        bool wordWrap = false;
        Qt::TextFormat format = Qt::PlainText;
        QMargins margins;
        int margin = 0, indent = 0;
        bool operator==(const Measured&) const = default;
    };
    static constexpr qsizetype keptHeights = 4;
    mutable Measured m_measured;
    mutable QList<std::pair<int, int>> m_heights;
};

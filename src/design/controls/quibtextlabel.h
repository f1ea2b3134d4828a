#pragma once
// A text label whose colour is a role of the current palette; it recolours itself on
// every theme change, so no view keeps a stale colour.

#include "design/controls/heightmemo.h"
#include "design/controls/quibpalette.h"

#include <QLabel>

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
    // What the heights are measured from.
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
    mutable HeightMemo<Measured> m_heights;
};

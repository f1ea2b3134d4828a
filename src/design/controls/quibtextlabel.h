#pragma once
// A text label whose colour is a role of the current palette; it recolours itself on
// every theme change, so no view keeps a stale colour.

#include "design/controls/quibpalette.h"

#include <QLabel>

#include <functional>

class QuibTextLabel : public QLabel
{
    Q_OBJECT
public:
    using Role = std::function<QColor(const QuibPalette&)>;

    QuibTextLabel(const QString& text, const QFont& font, Role role, QWidget* parent = nullptr);
    void setRole(Role role);

    static QColor textRole(const QuibPalette& p) { return p.text; }
    static QColor hintRole(const QuibPalette& p) { return p.hint; }

private:
    void applyColor();
    Role m_role;
};

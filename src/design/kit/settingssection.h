#pragma once
// A titled section: the heading (symbol and title), the rows on a glass card, and an
// optional note under the card.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;
class QuibGlassSurface;

class SettingsSection final : public QWidget
{
    Q_OBJECT
public:
    SettingsSection(const QString& title, const QString& icon, const std::optional<QString>& note,
                    QWidget* parent = nullptr);

    // A section heading on its own: the symbol and title (a text key) in the hint colour,
    // announced as a heading. For blocks that put something other than one card under it.
    static QHBoxLayout* heading(const QString& title, const QString& icon);

    // Rows go on the card in order; put a divider between consecutive rows.
    void addRow(QWidget* row);

    struct Parts
    {
        QuibGlassSurface* card = nullptr;
        // The card's column of rows.
        QVBoxLayout* rows = nullptr;
    };
    const Parts& parts() const { return m_parts; }

private:
    SettingsRowsLook m_look;
    Parts m_parts;
};

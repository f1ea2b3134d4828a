#pragma once
// A titled section: the heading (symbol and title), the rows on a glass card, and an
// optional note under the card.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

#include <optional>

class QVBoxLayout;
class QuibGlassSurface;

class SettingsSection : public QWidget
{
    Q_OBJECT
public:
    SettingsSection(const QString& title, const QString& icon, const std::optional<QString>& note,
                    QWidget* parent = nullptr);

    // Rows go on the card in order; put a divider between consecutive rows.
    void addRow(QWidget* row);
    QVBoxLayout* rows() const { return m_rows; }
    QuibGlassSurface* card() const { return m_card; }

private:
    SettingsRowsLook m_look;
    QuibGlassSurface* m_card;
    QVBoxLayout* m_rows;
};

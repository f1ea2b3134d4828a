#pragma once
// The 32-pt icon plate of a row: the glyph in brand on a brand wash when lit, else in
// the hint colour on a faint ink wash.

#include "design/kit/settingsrowslook.h"

#include <QWidget>

class SettingsIcon final : public QWidget
{
    Q_OBJECT
public:
    SettingsIcon(QString glyph, bool lit, QWidget* parent = nullptr);
    bool lit() const { return m_lit; }
    void setLit(bool lit);
    const QString& glyph() const { return m_glyph; }
    QColor plateColor() const;
    QColor glyphColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsRowsLook m_look;
    QString m_glyph;
    bool m_lit;
};

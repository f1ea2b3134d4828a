#pragma once
// A row whose make-up follows the model: refresh() reads a key (the parts of the row
// that cannot change in place, such as a subtitle or a list of options) and builds the
// row afresh when the key changed; otherwise the row re-reads its own value. The old
// row goes later, so a row may cause its own rebuild from inside its action.

#include "design/kit/settingslive.h"

#include <QWidget>

#include <functional>

class LiveRow final : public QWidget, public SettingsLive
{
    Q_OBJECT
public:
    LiveRow(std::function<QString()> key, std::function<QWidget*()> build, QWidget* parent = nullptr);

    QWidget* row() const { return m_row; }
    const QString& key() const { return m_shown; }
    void refresh() override;

private:
    void rebuild();

    std::function<QString()> m_key;
    std::function<QWidget*()> m_build;
    QString m_shown;
    QWidget* m_row = nullptr;
};

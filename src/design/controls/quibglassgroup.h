#pragma once
// A plain container for glass shapes laid out in a row or a column. Each glass
// shape samples the same static backdrop, so shapes in a group already read as one
// layer; the group adds nothing else.

#include <QBoxLayout>
#include <QWidget>

#include <optional>

class QuibGlassGroup final : public QWidget
{
    Q_OBJECT
public:
    // No spacing means the style's default.
    explicit QuibGlassGroup(QBoxLayout::Direction direction = QBoxLayout::TopToBottom,
                            std::optional<int> spacing = std::nullopt, QWidget* parent = nullptr);
    QBoxLayout* box() const { return m_box; }
    void addWidget(QWidget* widget, int stretch = 0) { m_box->addWidget(widget, stretch); }

private:
    QBoxLayout* m_box;
};

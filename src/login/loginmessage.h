#pragma once
// The message line under a login form: the model's text, looked up, after a warning
// triangle, in orange, centred over as many lines as it needs. It slides down from the
// top with a fade when a text comes and leaves the same way; while empty it takes no room.
// Under the text, a button copies what the line offers for it (copyButton()->offerWhile).

#include <QWidget>

#include <optional>

class CopyButton;
class GlyphView;
class QLabel;
class QuibTransitionLayer;

class LoginMessage final : public QWidget
{
    Q_OBJECT
public:
    explicit LoginMessage(QWidget* parent = nullptr);

    // A text key, or none to clear the line.
    void setMessage(const std::optional<QString>& key);
    // The text on show (the one leaving while it slides out), empty when none.
    QString shownText() const;
    bool holdsMessage() const { return m_key.has_value(); }
    QLabel* label() const { return m_label; }
    QWidget* icon() const;
    CopyButton* copyButton() const { return m_copy; }

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void recolor();

    std::optional<QString> m_key;
    QWidget* m_line;
    GlyphView* m_icon;
    QLabel* m_label;
    CopyButton* m_copy;
    QuibTransitionLayer* m_layer;
};

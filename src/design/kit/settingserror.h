#pragma once
// A warning line under a form: the triangle symbol and the text in orange. Without a
// text it is hidden and takes no space. Its context menu copies the text, or what the
// line offers to copy when it offers something: then a button under the text says so
// and copies that alone (an address the desktop could not open, which pasted into a
// browser must be the address and not the sentence around it).
// say() is for an outcome the user just caused: the line shows, is scrolled into view and
// is announced to a screen reader; pressing the copy button is announced too.

#include "design/kit/copybutton.h"
#include "design/kit/settingsrowslook.h"

#include <QWidget>

#include <optional>

class QLabel;
class QUrl;

class SettingsError final : public QWidget
{
    Q_OBJECT
public:
    // What the line offers to copy: the button's label and the text it copies.
    using Copy = CopyButton::Copy;

    explicit SettingsError(const std::optional<QString>& text, QWidget* parent = nullptr);
    void setText(const std::optional<QString>& text, std::optional<Copy> copy = std::nullopt);
    // Shows `text` and brings the line into its scroll area's view.
    void say(const QString& text, std::optional<Copy> copy = std::nullopt);
    // Says that nothing on the desktop opened `url`, offering the address to copy.
    void sayUnopened(const QUrl& url);
    QString text() const;
    // The button that copies; null while the line offers nothing.
    QuibPlainButton* copyButton() const { return m_copyButton->offered() ? m_copyButton : nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsRowsLook m_look;
    QLabel* m_label;
    CopyButton* m_copyButton;
};

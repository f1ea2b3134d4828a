#pragma once
// The result line of a manual refresh: a check mark (or an exclamation mark when the
// refresh failed) and the text on a glass capsule tinted brand (or orange).

#include <QWidget>

struct RefreshToastLook
{
    double padX = 16, padY = 10, spacing = 6, tint = 0.35;
};

class RefreshToast final : public QWidget
{
    Q_OBJECT
public:
    explicit RefreshToast(QWidget* parent = nullptr);

    // The text is already looked up; `failed` picks the mark and the tint.
    void setText(const QString& text, bool failed);
    const QString& text() const { return m_text; }
    bool failed() const { return m_failed; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol() const;

    RefreshToastLook m_look;
    QString m_text;
    bool m_failed = false;
};

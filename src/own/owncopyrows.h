#pragma once
// The rows of an own server's screen that copy what they show: a field with its value
// and a round copy button, and the password row with its reveal button.

#include "design/controls/returnkey.h"
#include "design/kit/settingsrowslook.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

#include <functional>

struct OwnCopyLook
{
    double button = 32, wash = 0.12, revealSpacing = 8;
    int minGap = 8;
};

// Copies: called with the key (an untranslated field title) and the value.
using OwnCopy = std::function<void(const QString& key, const QString& value)>;

// The round copy button: doc.on.doc in brand on a brand wash.
class OwnCopyButton final : public QuibReturnButton<QAbstractButton>
{
    Q_OBJECT
public:
    OwnCopyButton(const QString& key, QWidget* parent = nullptr);
    const QString& key() const { return m_key; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    OwnCopyLook m_look;
    QString m_key;
};

// One line of text in the hint colour, shortened in the middle, selectable.
class OwnValueLabel final : public QLabel
{
    Q_OBJECT
public:
    explicit OwnValueLabel(const QString& value, QWidget* parent = nullptr);
    void setValue(const QString& value);
    const QString& value() const { return m_value; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refit();
    QString m_value;
};

// icon, title, the value and its copy button.
class OwnFieldRow final : public QWidget
{
    Q_OBJECT
public:
    OwnFieldRow(const QString& icon, const QString& title, const QString& value, const OwnCopy& copy,
                QWidget* parent = nullptr);
    const QString& title() const { return m_title; }
    OwnValueLabel* valueLabel() const { return m_value; }
    OwnCopyButton* copyButton() const { return m_copy; }

private:
    SettingsRowsLook m_look;
    QString m_title;
    OwnValueLabel* m_value;
    OwnCopyButton* m_copy;
};

// The password hidden behind eight bullets, or in clear in a monospaced face.
class OwnRevealButton final : public QuibReturnButton<QAbstractButton>
{
    Q_OBJECT
public:
    OwnRevealButton(const QString& password, bool shown, QWidget* parent = nullptr);
    void setShown(bool shown);
    bool shown() const { return m_shown; }
    // What the label reads now.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;
    OwnCopyLook m_look;
    QString m_password;
    bool m_shown;
};

class OwnPasswordRow final : public QWidget
{
    Q_OBJECT
public:
    // `reveal` flips the screen's shown state; the row shows `shown`.
    OwnPasswordRow(const QString& password, bool shown, std::function<void()> reveal, const OwnCopy& copy,
                   QWidget* parent = nullptr);
    OwnRevealButton* revealButton() const { return m_reveal; }
    OwnCopyButton* copyButton() const { return m_copy; }

private:
    SettingsRowsLook m_look;
    OwnRevealButton* m_reveal;
    OwnCopyButton* m_copy;
};

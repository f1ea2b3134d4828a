#pragma once
// The compact picker at the end of a settings row: a glass capsule with the current
// option's label that opens a popover list of every option. Picking an option calls
// `set` with its key (also for the current one) and closes the list; the capsule shows
// whatever value it is given next, so the caller decides what is stored.

#include "design/kit/quibchoicelook.h"
#include "design/motion/quibanimatedvalue.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

#include <functional>

class QuibChoicePopup;

struct QuibChoiceOption
{
    QString key;
    QString label; // a display key
};

class QuibChoice final : public QAbstractButton
{
    Q_OBJECT
public:
    QuibChoice(QString title, QString value, QList<QuibChoiceOption> options,
               std::function<void(QString)> set, QWidget* parent = nullptr);

    const QString& value() const { return m_value; }
    void setValue(const QString& value);
    const QList<QuibChoiceOption>& options() const { return m_options; }
    const QString& title() const { return m_title; }
    // The label shown in the capsule (looked up): the current option's, else the value itself.
    QString shownLabel() const;

    bool isOpen() const;
    void setOpen(bool open);
    QuibChoicePopup* popup() const;
    // The focus ring shows for focus the keyboard gave, not after a click.
    bool focusRingShown() const { return m_keyboardFocus && hasFocus(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void pick(const QString& key);

    QuibChoiceLook m_look;
    QString m_title;
    QString m_value;
    QList<QuibChoiceOption> m_options;
    std::function<void(QString)> m_set;
    QPointer<QuibChoicePopup> m_popup;
    bool m_keyboardFocus = false;
};

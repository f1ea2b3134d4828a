#pragma once
// A screen's question: the screen's own "asking" flag tied to the shared slot.
// Setting the flag raises the question in AskCenter (replacing any other); the dialog
// resets it when it closes. Resetting it withdraws the question, but only while the
// slot still holds a question with this title, so a newer one survives.

#include "design/kit/askcenter.h"

#include <QObject>

class QWidget;

class QuibAsk final : public QObject
{
    Q_OBJECT
public:
    QuibAsk(QString title, std::optional<QString> message, QList<QuibAskAction> actions, QObject* owner,
            AskCenter& center = AskCenter::shared());
    // A screen that goes away while asking withdraws its question like a reset flag.
    ~QuibAsk() override;

    bool isPresented() const { return m_presented; }
    void setPresented(bool presented);

    // Texts and actions used the next time the question is raised.
    void setQuestion(QString title, std::optional<QString> message, QList<QuibAskAction> actions);
    const QString& title() const { return m_title; }

Q_SIGNALS:
    void presentedChanged(bool presented);

private:
    void raise();
    void withdraw();

    AskCenter& m_center;
    QString m_title;
    std::optional<QString> m_message;
    QList<QuibAskAction> m_actions;
    bool m_presented = false;
};

// Declares a question on a screen; the returned flag belongs to the screen (its child).
// A flag that starts set raises the question at once.
QuibAsk* quibAsk(QWidget* screen, const QString& title, const std::optional<QString>& message,
                 const QList<QuibAskAction>& actions, bool presented = false);

#include "signoutbutton.h"

#include "design/kit/focushold.h"
#include "design/kit/quibask.h"
#include "model/appmodel.h"
#include "settings/accountbutton.h"

#include <QPointer>
#include <QVBoxLayout>

SignOutButton::SignOutButton(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_parts.button = new AccountButton(QStringLiteral("Выйти из аккаунта"),
                                       QStringLiteral("rectangle.portrait.and.arrow.right"), this);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_parts.button);
    // The action carries the model, not this button: the tabs may be gone when it ends.
    AppModel* target = &m_model;
    m_parts.confirm =
        quibAsk(this, QStringLiteral("Выйти из аккаунта?"),
                QStringLiteral("Туннель отключится, и это устройство выйдет из аккаунта. Настройки и свои "
                               "подключения останутся. Войти снова можно по почте."),
                {QuibAskAction{QStringLiteral("Выйти"), true, [target] { auto task = target->signOut(); }}});
    connect(m_parts.button, &QAbstractButton::clicked, this, [this] { m_parts.confirm->setPresented(true); });
    // Answered, the question gives the focus back here, and the button is disabled while
    // the sign-out runs: the focus waits with it for the login screen instead of moving on
    // to the next control, which a reader would hear.
    FocusHold::keepNear(m_parts.button);
    connect(&m_model, &AppModel::busyChanged, this, &SignOutButton::follow);
    follow();
}

void SignOutButton::follow()
{
    m_parts.button->setEnabled(!m_model.busy());
    m_parts.button->setSpinning(m_model.busy());
}

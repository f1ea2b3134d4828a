#include "accountrows.h"

#include "design/kit/focushold.h"
#include "design/kit/quibask.h"
#include "model/appmodel.h"
#include "settings/accountbutton.h"

#include <QVBoxLayout>

AccountRows::AccountRows(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    m_parts.button = new AccountButton(QStringLiteral("Удалить аккаунт"), QStringLiteral("trash"), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(m_parts.button);
    AppModel* target = &m_model;
    m_parts.confirm = quibAsk(
        this, QStringLiteral("Удалить аккаунт?"),
        QStringLiteral(
            "Аккаунт удалится навсегда: подписка, оставшиеся дни, бонусы, устройства и история. Туннель "
            "сразу отключится на всех устройствах. Неделю удаление можно отменить только через поддержку."),
        {QuibAskAction{QStringLiteral("Удалить аккаунт"), true,
                       [target] { auto task = target->deleteAccount(); }}});
    connect(m_parts.button, &QAbstractButton::clicked, this, [this] { m_parts.confirm->setPresented(true); });
    // Disabled while the deletion runs, with the focus the question gave back: it waits
    // here for the login screen instead of moving on to a control a reader would hear.
    FocusHold::keepNear(m_parts.button);
    const auto follow = [this] { m_parts.button->setEnabled(!m_model.busy()); };
    connect(&m_model, &AppModel::busyChanged, this, follow);
    follow();
}

#include "linkemailrow.h"

#include "account/cabinetlink.h"
#include "core/core.h"
#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
constexpr int columnSpacing = 10;
}

LinkEmailRow::LinkEmailRow(AppModel&, QWidget* parent)
    : QWidget(parent), m_core(&Core::shared()), m_button(new QuibPlainButton)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    m_button->setContent(SettingsRows::rowLabel(
        QStringLiteral("Привязать почту"), QStringLiteral("Без почты потерянный ключ — потерянный аккаунт"),
        QStringLiteral("envelope.fill")));
    m_button->setAccessibleName(L(QStringLiteral("Привязать почту")));
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        auto task = open();
        Q_UNUSED(task);
    });
    column->addWidget(SettingsRows::section(
        QStringLiteral("Аккаунт"), QStringLiteral("person.crop.circle.fill"), std::nullopt, {m_button}));
}

QCoro::Task<> LinkEmailRow::open()
{
    const QPointer<LinkEmailRow> self(this);
    m_opening = true;
    m_button->setEnabled(false);
    co_await openCabinetLink(*m_core, QStringLiteral("cabinet"), mainPage());
    if (!self)
        co_return;
    m_opening = false;
    m_button->setEnabled(true);
}

/*
 * Builds a one-row settings section whose button starts a CabinetLink; the link then reports back
 * through openingChanged, which switches the button off while a page is opening and on again
 * afterwards, so another click on it meanwhile starts nothing.
 */
#include "linkemailrow.h"

#include "account/cabinetlink.h"
#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/focushold.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "model/appmodel.h"

#include <QVBoxLayout>

namespace {
constexpr int columnSpacing = 10;
}

LinkEmailRow::LinkEmailRow(AppModel& model, QWidget* parent)
    : QWidget(parent), m_cabinet(new CabinetLink(model.core(), QStringLiteral("cabinet"), mainPage(), this)),
      m_button(new QuibPlainButton)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(columnSpacing);
    m_button->setContent(SettingsRows::rowLabel(
        QStringLiteral("Привязать почту"), QStringLiteral("Без почты потерянный ключ — потерянный аккаунт"),
        QStringLiteral("envelope.fill")));
    // The visible text sits in a composed row label, so the button is given its name for a screen
    // reader separately.
    m_button->setAccessibleName(L(QStringLiteral("Привязать почту")));
    connect(m_button, &QAbstractButton::clicked, m_cabinet, &CabinetLink::start);
    // The button is also the connection's context: once it is destroyed the lambda, which holds a
    // plain pointer to it, is no longer called.
    connect(m_cabinet, &CabinetLink::openingChanged, m_button,
            [button = m_button](bool opening) { button->setEnabled(!opening); });
    // Disabled while the page opens: the keyboard waits near and comes back.
    FocusHold::keepNear(m_button);
    column->addWidget(SettingsRows::section(
        QStringLiteral("Аккаунт"), QStringLiteral("person.crop.circle.fill"), std::nullopt, {m_button}));
}

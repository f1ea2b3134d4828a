/*
 * Builds two rows with a confirmation question each, and runs the chosen reset as a detached
 * coroutine. A tap only presents a question; the answer starts recommend() or resetAll(), which
 * hold the model and section through QPointers and recheck them after waiting, since either may be
 * gone by then. A successful full reset sets m_resetDone, from which the live row takes its title,
 * and a sleeper shared by all sections later clears it. The recommended row and its divider follow
 * the model's policy.
 */
#include "resetsection.h"

#include "core/l10n.h"
#include "design/controls/quibplainbutton.h"
#include "design/kit/quibask.h"
#include "design/kit/settingsdivider.h"
#include "design/kit/settingsrowlabel.h"
#include "design/kit/settingsrows.h"
#include "design/kit/settingssection.h"
#include "model/appmodel.h"
#include "platform/preferences.h"
#include "platform/scopedwait.h"
#include "settings/liverow.h"

#include <QVBoxLayout>

namespace {
AppModel::Sleeper& sleeperSlot()
{
    // Built on first use and returned by reference, so setSleeper() and resetSleeper() replace the
    // one sleeper that every section's resetAll() calls.
    static AppModel::Sleeper sleeper = ScopedWait::realSleeper();
    return sleeper;
}

const QString recommendedTitle = QStringLiteral("Вернуть рекомендованные?");
const QString resetQuestion = QStringLiteral("Сбросить все настройки?");

QuibPlainButton* rowButton(const QString& title, const QString& subtitle, const QString& icon, bool chevron)
{
    auto* button = new QuibPlainButton;
    button->setContent(SettingsRows::rowLabel(title, subtitle, icon, chevron, true));
    SettingsRows::describeRow(button, title, subtitle);
    // Set last, so the looked-up title is the accessible name whatever describeRow() has set.
    button->setAccessibleName(L(title));
    return button;
}
} // namespace

namespace ResetTexts {
bool showsRecommended(const std::optional<PolicyInfo>& policy)
{
    // All three conditions must hold: a missing policy, version 0 or an empty label list each keep
    // the row hidden.
    return policy && policy->version > 0 && !policy->userSetLabels().isEmpty();
}

QString recommendedMessage(const std::optional<PolicyInfo>& policy)
{
    // Each label is looked up separately and becomes one bullet line. Two labels give the intro,
    // two bullets, a blank line and the closing sentence; without a policy the list is just empty.
    QStringList lines;
    if (policy)
        for (const QString& label : policy->userSetLabels())
            lines << QStringLiteral("• ") + L(label);
    return L(QStringLiteral("Эти настройки вы меняли сами — они вернутся к советам QUIB:")) + u'\n' +
           lines.join(u'\n') + QStringLiteral("\n\n") +
           L(QStringLiteral("Вход, свои подключения и добавленные вами сайты не изменятся."));
}
} // namespace ResetTexts

void ResetSection::setSleeper(AppModel::Sleeper sleeper)
{
    sleeperSlot() = std::move(sleeper);
}

void ResetSection::resetSleeper()
{
    sleeperSlot() = ScopedWait::realSleeper();
}

ResetSection::ResetSection(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);

    m_parts.recommended =
        rowButton(QStringLiteral("Вернуть рекомендованные"), QStringLiteral("Советы QUIB для вашей сети"),
                  QStringLiteral("wand.and.stars"), true);
    m_parts.recommended->setObjectName(QStringLiteral("recommended"));
    connect(m_parts.recommended, &QAbstractButton::clicked, this, &ResetSection::tapRecommended);
    m_parts.divider = SettingsRows::divider();

    // Both lambdas read m_resetDone when they are called, so the title and the built row agree.
    // The click is connected inside the builder because each rebuilt row is a new button.
    m_parts.reset =
        new LiveRow([this] { return m_resetDone ? ResetTexts::doneTitle : ResetTexts::resetTitle; },
                    [this]() -> QWidget* {
                        auto* row = rowButton(m_resetDone ? ResetTexts::doneTitle : ResetTexts::resetTitle,
                                              QStringLiteral("Как после установки, вход сохранится"),
                                              QStringLiteral("arrow.counterclockwise"), false);
                        connect(row, &QAbstractButton::clicked, this, &ResetSection::tapReset);
                        return row;
                    });
    m_parts.reset->setObjectName(QStringLiteral("reset"));

    box->addWidget(SettingsRows::section(QStringLiteral("Сброс"), QStringLiteral("arrow.counterclockwise"),
                                         std::nullopt,
                                         {m_parts.recommended, m_parts.divider, m_parts.reset}));

    // The answers capture guarded pointers instead of `this`, and the coroutines take them by
    // value, so a running reset depends on neither the lambda nor the section staying alive.
    QPointer<AppModel> target(&m_model);
    m_parts.askRecommended = quibAsk(
        this, recommendedTitle, ResetTexts::recommendedMessage(m_model.policy()),
        {QuibAskAction{QStringLiteral("Вернуть"), false, [target] { AppModel::detach(recommend(target)); }}});
    QPointer<ResetSection> self(this);
    m_parts.askReset = quibAsk(
        this, resetQuestion,
        QStringLiteral(
            "Вернутся исходные: защита, автоподключение, DNS, протокол, вид. Вход в аккаунт останется."),
        {QuibAskAction{QStringLiteral("Сбросить"), true,
                       [target, self] { AppModel::detach(resetAll(target, self, false)); }},
         QuibAskAction{QStringLiteral("Сбросить и удалить мои подключения"), true,
                       [target, self] { AppModel::detach(resetAll(target, self, true)); }}});

    connect(&m_model, &AppModel::policyChanged, this, &ResetSection::follow);
    // The signal reports only later changes, so the first visibility has to be set here.
    follow();
}

QuibPlainButton* ResetSection::resetRow() const
{
    // Look the row up each time instead of keeping the pointer: a refresh can replace the button.
    return qobject_cast<QuibPlainButton*>(m_parts.reset->row());
}

void ResetSection::follow()
{
    const bool shows = ResetTexts::showsRecommended(m_model.policy());
    m_parts.recommended->setVisible(shows);
    m_parts.divider->setVisible(shows);
}

void ResetSection::tapRecommended()
{
    // The message follows the policy as it is when asked.
    QPointer<AppModel> target(&m_model);
    // Replaces the text built in the constructor, which may name labels from an older policy. It
    // must come before the question is presented.
    m_parts.askRecommended->setQuestion(
        recommendedTitle, ResetTexts::recommendedMessage(m_model.policy()),
        {QuibAskAction{QStringLiteral("Вернуть"), false, [target] { AppModel::detach(recommend(target)); }}});
    m_parts.askRecommended->setPresented(true);
}

void ResetSection::tapReset()
{
    // This question's text doesn't depend on the policy, so it is presented as built.
    m_parts.askReset->setPresented(true);
}

void ResetSection::reset(bool own)
{
    // Starts at once without asking, on the same path as the question's two answers.
    AppModel::detach(resetAll(QPointer<AppModel>(&m_model), QPointer<ResetSection>(this), own));
}

void ResetSection::setResetDone(bool done)
{
    if (done == m_resetDone)
        return;
    // The flag must change before refresh(), because the row's lambdas read it to choose the
    // title.
    m_resetDone = done;
    m_parts.reset->refresh();
}

QCoro::Task<> ResetSection::recommend(QPointer<AppModel> model)
{
    if (!model)
        co_return;
    // The model can be destroyed during this wait, hence the second check before the settings are
    // loaded.
    co_await model->resetPolicy();
    // The settings come back whether or not the policy reset went through.
    if (model)
        co_await model->loadSettings();
}

QCoro::Task<> ResetSection::resetAll(QPointer<AppModel> model, QPointer<ResetSection> self, bool own)
{
    if (!model)
        co_return;
    const bool ok = co_await model->resetSettings(own);
    // On failure the local preferences and the row's title stay as they were.
    if (!ok)
        co_return;
    // These come before the check of `self`: the preferences are reset even if the screen closed
    // during the wait, while the done title needs a living section.
    Prefs::switchStyle.reset();
    Prefs::liteGraphics.reset();
    if (!self)
        co_return;
    self->setResetDone(true);
    // Any reset's wait that ends clears the done title; the wait ends with the screen.
    sleeperSlot()(self->m_look.doneFor, self, [self] {
        if (self)
            self->setResetDone(false);
    });
}

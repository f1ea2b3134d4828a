#pragma once
// The screen "DNS в туннеле": the resolver the service uses inside the tunnel and the
// categories of domains its DNS blocks. It keeps nothing of its own: every control
// reads the model's settings and changes one field through AppModel::update. While the
// user's own resolver ("custom") is in force it is offered as an option and the
// blockers are dimmed and locked.

#include "core/settings.h"
#include "design/kit/quibchoice.h"

#include <QWidget>

class AppModel;
class LiveRow;
class QuibTextLabel;
class SettingsFrame;
class SettingsSection;
class SettingsToggle;

class DnsView final : public QWidget
{
    Q_OBJECT
public:
    explicit DnsView(AppModel& model, QWidget* parent = nullptr);

    struct Resolver
    {
        QString id;
        QString title; // a display key
    };
    // The resolvers the service offers by name, in the order the screen lists them.
    static const QList<Resolver>& resolvers();
    static inline const QString customId = QStringLiteral("custom");
    // The picker's options while `current` is stored: the resolvers, and "Свой" last
    // only while the user's own resolver is in force.
    static QList<QuibChoiceOption> options(const QString& current);

    struct Category
    {
        DnsBlock block;
        QString title; // a display key
        QString icon;
    };
    // One switch per category, in this order.
    static const QList<Category>& categories();
    // Every category at once.
    static constexpr qint64 allMask = 63;
    // `mask` with the category's bit set or cleared; other bits, unknown ones too, stay.
    static qint64 withCategory(qint64 mask, DnsBlock block, bool on);

    static inline const QString blockersNote = QStringLiteral(
        "Устройство не будет соединяться с доменами из выбранных списков. Работает на серверах QUIB; на "
        "остальных — обычный DNS. Некоторые сайты и приложения могут работать хуже.");
    static inline const QString customNote =
        QStringLiteral("Блокировщики не работают вместе со своим DNS-сервером.");

    struct Parts
    {
        SettingsFrame* frame = nullptr;
        // The resolver row, rebuilt when the options change.
        LiveRow* resolver = nullptr;
        SettingsSection* blockers = nullptr;
        QuibTextLabel* blockersNote = nullptr;
        SettingsToggle* all = nullptr;
        QList<SettingsToggle*> categories;
    };
    const Parts& parts() const { return m_parts; }
    // The blockers are dimmed and locked (the own resolver is in force).
    bool blockersLocked() const;

private:
    void follow();

    AppModel& m_model;
    Parts m_parts;
};

#pragma once
// The account at the top of the settings screen: avatar, subscription name, end date,
// traffic used, how the user logged in and the account id, with two buttons below:
// let another device in by QR code, and renew the subscription in the web cabinet.
// It reads the subscription and the login from the model's status.

#include "core/status.h"

#include <QWidget>

#include <optional>

class AppModel;
class CabinetLink;
class CapsuleButton;
class QBoxLayout;
class QLabel;

struct AccountCardLook
{
    int spacing = 12, cardSpacing = 14, pad = 16, textSpacing = 4;
    double radius = 28, cardTint = 0.08;
    double avatar = 58, avatarEmoji = 30, avatarTint = 0.2;
    double chipPadX = 10, chipPadY = 5;
    double qrPadX = 12, renewPadX = 8;
};

class AccountCard final : public QWidget
{
    Q_OBJECT
public:
    explicit AccountCard(AppModel& model, QWidget* parent = nullptr);

    // What "Продлить подписку" opens: the tariffs page (the pricing page when that fails).
    CabinetLink& renewal() const { return *m_renewal; }

    // What the card shows, derived from the status (texts looked up).
    static QString title(const Subscription& sub);
    static std::optional<QString> endDate(const Subscription& sub, bool english);
    static std::optional<QString> loginLine(const Status& status);
    std::optional<QString> loginLine() const;
    // The date as day, full month name and year, in the local time zone.
    static QString longDate(const QDateTime& at, bool english);

    // The two buttons under the card.
    struct Parts
    {
        CapsuleButton* qr = nullptr;
        CapsuleButton* renew = nullptr;
    };
    const Parts& parts() const { return m_parts; }
    QString titleText() const;
    std::optional<QString> endDateText() const;
    std::optional<QString> trafficText() const;
    std::optional<QString> loginText() const;
    std::optional<QString> idText() const;
    // The id's chip and the column of texts beside it, for layout checks.
    QWidget* idChip() const { return m_chip; }
    QWidget* titleLine() const { return m_title; }
    // The texts beside the avatar that are cut at the present width.
    QStringList cutTexts() const;
    // Whether the id sits on a line of its own under the texts (a narrow card).
    bool idOnOwnLine() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    // Gives the texts their room: the chip shrinks or moves under them.
    void placeChip();

    AppModel& m_model;
    CabinetLink* m_renewal;
    AccountCardLook m_look;

    QWidget* m_card = nullptr;
    QWidget* m_avatar = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_date = nullptr;
    QWidget* m_traffic = nullptr;
    QWidget* m_login = nullptr;
    QWidget* m_chip = nullptr;
    QBoxLayout* m_row = nullptr;
    QBoxLayout* m_texts = nullptr;
    bool m_chipBelow = false;
    Parts m_parts;
};

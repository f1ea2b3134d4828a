#pragma once
// The account at the top of the settings screen: avatar, subscription name, end date,
// traffic used, how the user logged in and the account id, with two buttons below:
// let another device in by QR code, and renew the subscription in the web cabinet.
// It reads the subscription and the login from the model's status.

#include "core/status.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppModel;
class CapsuleButton;
class Core;
class QLabel;

struct AccountCardLook
{
    int spacing = 12, cardSpacing = 14, pad = 16, textSpacing = 4;
    double radius = 28, cardTint = 0.08;
    double avatar = 58, avatarEmoji = 30, avatarTint = 0.2;
    double chipPadX = 10, chipPadY = 5;
    double qrPadX = 12, renewPadX = 8;
};

class AccountCard : public QWidget
{
    Q_OBJECT
public:
    explicit AccountCard(AppModel& model, QWidget* parent = nullptr);

    // The service the cabinet link is asked of; the shared one unless a test says otherwise.
    void setCore(Core& core) { m_core = &core; }

    // Asks for the tariffs page and opens it (the pricing page when that fails).
    QCoro::Task<> renew();

    // What the card shows, derived from the status (texts looked up).
    static QString title(const Subscription& sub);
    static std::optional<QString> endDate(const Subscription& sub, bool english);
    static std::optional<QString> loginLine(const Status& status);
    std::optional<QString> loginLine() const;
    // The date as day, full month name and year, in the local time zone.
    static QString longDate(const QDateTime& at, bool english);

    bool opening() const { return m_opening; }
    CapsuleButton* qrButton() const { return m_qr; }
    CapsuleButton* renewButton() const { return m_renew; }
    QString titleText() const;
    std::optional<QString> endDateText() const;
    std::optional<QString> trafficText() const;
    std::optional<QString> loginText() const;
    std::optional<QString> idText() const;

private:
    void refresh();
    void setOpening(bool opening);
    void startRenew();

    AppModel& m_model;
    Core* m_core;
    AccountCardLook m_look;
    bool m_opening = false;

    QWidget* m_card = nullptr;
    QWidget* m_avatar = nullptr;
    QWidget* m_title = nullptr;
    QWidget* m_date = nullptr;
    QWidget* m_traffic = nullptr;
    QWidget* m_login = nullptr;
    QWidget* m_chip = nullptr;
    CapsuleButton* m_qr = nullptr;
    CapsuleButton* m_renew = nullptr;
};

#pragma once
// Pages of the account's web cabinet. The service hands out the link; when it cannot,
// or hands out anything but an https link, a fixed page of the maker's site opens.

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

class Core;

// The maker's pricing page and main page, on the same site as the legal pages.
QUrl pricingPage();
QUrl mainPage();

// One cabinet page a button opens: the service is asked for the page `to` ("tariffs",
// "cabinet") and its link opens in the browser, or `fallback` after any failure, a null
// reply or a link that is not https. It never fails; when nothing can open the link, the
// screen of the widget that owns it is told (UrlOpener). The button shows `opening`
// while the link is asked for.
class CabinetLink final : public QObject
{
    Q_OBJECT
public:
    CabinetLink(Core& core, QString to, QUrl fallback, QObject* parent = nullptr);

    bool opening() const { return m_opening; }
    QCoro::Task<> open();
    // The same, started and not awaited (a button's press).
    void start();

Q_SIGNALS:
    void openingChanged(bool opening);

private:
    void setOpening(bool opening);

    Core& m_core;
    QString m_to;
    QUrl m_fallback;
    bool m_opening = false;
};

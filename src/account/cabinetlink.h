#pragma once
// Pages of the account's web cabinet. The service hands out the link; when it cannot,
// or hands out anything but an https link, a fixed page of the maker's site opens.

#include <QCoroTask>
#include <QString>
#include <QUrl>

class Core;

// The maker's pricing page and main page, on the same site as the legal pages.
QUrl pricingPage();
QUrl mainPage();

// Asks for the cabinet page `to` ("tariffs", "cabinet") within 20 s and opens it in the
// browser, or `fallback` after any failure, a null reply or a link that is not https.
// Never fails and shows nothing.
QCoro::Task<> openCabinetLink(Core& core, QString to, QUrl fallback);

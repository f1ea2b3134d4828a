/*
 * Gives a group of settings screens a body that is just a title, and wires them into the builder
 * table beside screens included from elsewhere. It defines the same settingsScreens() as
 * settingsdestinations.cpp, so a program can link only one of the two.
 */
#include "settingsstandins.h"

#include "core/core.h"
#include "traffic/connectionsview.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitview.h"

#include "account/linkdeviceview.h"
#include "switchgallery/switchgallery.h"
#include "design/kit/standin.h"

// The title screens share this constructor shape, with the model unnamed because the title needs
// nothing from it.
InviteView::InviteView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Пригласить друга"));
}

AppsView::AppsView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Приложения мимо туннеля"));
}

LanProxyView::LanProxyView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Прокси для сети"));
}

DevicesView::DevicesView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Устройства"));
}

GamesView::GamesView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Игровой режим"));
}

BugReportView::BugReportView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Сообщить о проблеме"));
}

SupportChatView::SupportChatView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Чат с поддержкой"));
}

DoctorView::DoctorView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Проверить и починить"));
}

// Nothing is built here: a screen is made when its entry is called, and the model must still be
// alive then.
SettingsScreens settingsScreens(AppModel& model)
{
    AppModel* m = &model;
    SettingsScreens s;
    s.linkDevice = [] { return linkDeviceScreen(); };
    // The widget is made without a parent, so the caller has to give it one or delete it.
    s.invite = [m] { return new InviteView(*m); };
    s.apps = [m] { return new AppsView(*m); };
    s.split = [] { return new SplitView(Core::shared()); };
    s.lanProxy = [m] { return new LanProxyView(*m); };
    s.devices = [m] { return new DevicesView(*m); };
    s.games = [m] { return new GamesView(*m); };
    s.switchGallery = [m] { return new SwitchGallery(*m); };
    s.bugReport = [m] { return new BugReportView(*m); };
    // The chat needs no bug report builder here, so the entries can be assigned in any order.
    s.supportChat = [m] { return new SupportChatView(*m); };
    s.doctor = [m] { return new DoctorView(*m); };
    s.connections = [m] { return new ConnectionsView(*m, Core::shared()); };
    s.siteJournal = [] { return new SiteJournalView(Core::shared()); };
    return s;
}

#include "settingsstandins.h"

#include "core/core.h"
#include "traffic/connectionsview.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitview.h"
#include "notices/views/bugreportview.h"

#include "account/linkdeviceview.h"
#include "design/kit/standin.h"
#include "settings/devicesview.h"
#include "settings/inviteview.h"

AppsView::AppsView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Приложения мимо туннеля"));
}

LanProxyView::LanProxyView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Прокси для сети"));
}

GamesView::GamesView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Игровой режим"));
}

SwitchGallery::SwitchGallery(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Стиль переключателя"));
}

SupportChatView::SupportChatView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Чат с поддержкой"));
}

DoctorView::DoctorView(AppModel&, QWidget* parent) : QWidget(parent)
{
    standInTitle(this, QStringLiteral("Проверить и починить"));
}

SettingsScreens settingsScreens(AppModel& model)
{
    AppModel* m = &model;
    SettingsScreens s;
    s.linkDevice = [] { return linkDeviceScreen(); };
    s.invite = [] { return new InviteView(Core::shared()); };
    s.apps = [m] { return new AppsView(*m); };
    s.split = [] { return new SplitView(Core::shared()); };
    s.lanProxy = [m] { return new LanProxyView(*m); };
    s.devices = [] { return new DevicesView(Core::shared()); };
    s.games = [m] { return new GamesView(*m); };
    s.switchGallery = [m] { return new SwitchGallery(*m); };
    s.bugReport = [m] { return new BugReportView(*m); };
    s.supportChat = [m] { return new SupportChatView(*m); };
    s.doctor = [m] { return new DoctorView(*m); };
    s.connections = [m] { return new ConnectionsView(*m, Core::shared()); };
    s.siteJournal = [] { return new SiteJournalView(Core::shared()); };
    return s;
}

/*
 * Fills a table of callables that build the settings screens on demand, so no screen exists until
 * its entry is called. Some screens get their service client from the model, others use the shared
 * one.
 */
#include "settingsdestinations.h"

#include "core/core.h"
#include "games/appsview.h"
#include "games/gamesview.h"
#include "games/iconcache.h"
#include "model/appmodel.h"
#include "noticeviews/bugreportview.h"
#include "traffic/connectionsview.h"
#include "traffic/sitejournalview.h"
#include "traffic/splitview.h"

#include "account/linkdeviceview.h"
#include "settings/devicesview.h"
#include "settings/inviteview.h"
#include "support/doctorview.h"
#include "support/lanproxyview.h"
#include "support/supportchatview.h"
#include "switchgallery/switchgallery.h"

SettingsScreens settingsScreens(AppModel& model)
{
    // The lambdas copy this pointer, so the model has to outlive the returned table.
    AppModel* m = &model;
    SettingsScreens s;
    // These two talk to the service through the model's client.
    s.linkDevice = [m] { return linkDeviceScreen(m->core()); };
    s.invite = [] { return new InviteView(Core::shared()); };
    s.apps = [] { return new AppsView(Core::shared(), IconCache::shared()); };
    s.split = [] { return new SplitView(Core::shared()); };
    // Each call makes a new editor and hands its ownership to the view.
    s.lanProxy = [m] { return new LanProxyView(*m, std::make_unique<LanProxyEditor>(Core::shared())); };
    s.devices = [m] { return new DevicesView(m->core()); };
    s.games = [] { return new GamesView(Core::shared(), IconCache::shared()); };
    s.switchGallery = [m] { return new SwitchGallery(*m); };
    s.bugReport = [m] { return new BugReportView(*m); };
    // The chat takes its own copy of the bug report builder, so bugReport has to be assigned
    // before this line.
    s.supportChat = [bug = s.bugReport] {
        return new SupportChatView(SupportChat::create(Core::shared()), bug);
    };
    s.doctor = [] { return new DoctorView(std::make_unique<ConnectionDoctor>(Core::shared())); };
    s.connections = [m] { return new ConnectionsView(*m, Core::shared()); };
    s.siteJournal = [] { return new SiteJournalView(Core::shared()); };
    return s;
}

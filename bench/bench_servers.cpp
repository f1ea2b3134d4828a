// The server list with 1,000 servers in 150 countries: building the screen, a refresh
// (decoding the service's list, new rows, the entrance again) and scrolling.
// Run by hand: build/bench/bench_servers

#include "core/core.h"
#include "core/jsoncodec.h"
#include "core/profiles.h"
#include "design/motion/quibframeclock.h"
#include "model/appmodel.h"
#include "model/countries.h"
#include "model/regionnames.h"
#include "servers/serversview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int servers = 1000, countries = 150, runs = 15;

class BenchModel : public AppModel
{
public:
    BenchModel(Core& core) : AppModel(core) {}
    using AppModel::setProbe;
    using AppModel::setProfiles;
};

QByteArray listJson(int offset)
{
    QStringList codes;
    for (char a = 'A'; a <= 'Z'; ++a)
        for (char b = 'A'; b <= 'Z'; ++b) {
            const QString code = QString(QChar(a)) + QChar(b);
            if (code != u"RU" && regionnames::name(code, "ru_RU"))
                codes.append(code);
        }
    codes = codes.mid(0, countries);
    QJsonArray list;
    for (int i = 0; i < servers; ++i)
        list.append(QJsonObject{{"name", flagOf(codes[(i + offset) % codes.size()]) + QStringLiteral(" Город ") +
                                             QString::number(i)},
                                {"protocol", "awg"},
                                {"transport", "udp"},
                                {"address", "203.0.113.1"},
                                {"port", 443},
                                {"masked", false}});
    return QJsonDocument(QJsonObject{{"profiles", list}}).toJson(QJsonDocument::Compact);
}

struct Figures
{
    QList<double> ms;
    double first = -1;
    void add(double v)
    {
        // The first run also loads fonts and fills caches; it is reported on its own.
        if (first < 0)
            first = v;
        else
            ms.append(v);
    }
    void print(const char* what)
    {
        std::sort(ms.begin(), ms.end());
        std::printf("%-46s first %7.2f ms   then median %7.2f ms, max %7.2f ms (%lld runs)\n", what, first,
                    ms[ms.size() / 2], ms.last(), qlonglong(ms.size()));
    }
};

double since(const QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QuibFrameClock::shared().setInstant(true);
    Core core(QUrl(QStringLiteral("http://127.0.0.1:9")), QStringLiteral("/nonexistent/ui-token"));
    BenchModel model(core);
    const QByteArray first = listJson(0);
    const QByteArray second = listJson(7);
    model.setProfiles(decodeJson<ProfilesBody>(first).profiles);
    std::printf("%lld servers in %lld countries\n", qlonglong(model.profiles().size()),
                qlonglong(serverGroups(model.profiles()).size()));

    Figures build, refresh, decode, scroll;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        // Built, laid out and painted once, as the tab shows it.
        ServersView view(model, {});
        view.resize(440, 900);
        view.show();
        view.grab();
        build.add(since(t));

        // A refresh: the reply is decoded, the model takes the new list (countries in
        // another order), the rows follow, leave and enter again, and the screen repaints.
        t.restart();
        ProfilesBody body = decodeJson<ProfilesBody>(run % 2 ? first : second);
        decode.add(since(t));
        model.setProfiles(std::move(body.profiles));
        view.grab();
        refresh.add(since(t));

        // Scrolling: one step repaints the visible rows; nothing is built.
        QScrollBar* bar = view.parts().scroll->verticalScrollBar();
        const int widgets = int(view.findChildren<QWidget*>().size());
        t.restart();
        for (int step = 1; step <= 20; ++step) {
            bar->setValue(bar->maximum() * step / 20);
            view.parts().scroll->viewport()->grab();
        }
        scroll.add(since(t) / 20);
        if (view.findChildren<QWidget*>().size() != widgets)
            std::printf("scrolling built widgets!\n");
    }
    build.print("build the screen (construct, lay out, paint)");
    decode.print("  of a refresh: decode the list");
    refresh.print("refresh (decode, rows, lay out, paint)");
    scroll.print("one scroll step (paint of the viewport)");
    return 0;
}

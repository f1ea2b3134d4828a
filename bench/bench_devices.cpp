// The devices screen with many linked devices: opening it (the list read, built, laid out
// and painted) and unlinking one (the question answered, the row gone, the list read again
// and drawn). Figures are GUI-thread CPU time, the median over the rounds.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bench/bench_devices [devices=500] [runs=5]

#include "common/testsupport.h"
#include "design/kit/askcenter.h"
#include "settings/destructivebutton.h"
#include "settings/devicesview.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
double guiCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

QByteArray devicesJson(int count)
{
    static const char* types[] = {"macos", "windows", "linux", "android", "ios", "android_tv"};
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
        QJsonObject o{{"hwid", QStringLiteral("hw-%1").arg(i)},
                      {"name", QStringLiteral("Устройство номер %1").arg(i)},
                      {"type", types[i % 6]},
                      {"last_seen", QStringLiteral("2025-03-0%1T10:00:00Z").arg(1 + i % 6)}};
        if (i == 0)
            o.insert("current", true);
        list.append(o);
    }
    return QJsonDocument(QJsonObject{{"devices", list}, {"limit", count + 1}}).toJson(QJsonDocument::Compact);
}

// Runs the event loop until `done` holds, with the service answering meanwhile.
template <class F> void until(F done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, atoi(argv[1])) : 500;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    ServiceFixture f;
    int listed = count;
    f.service.on(Endpoints::devices, [&listed](const FakeService::Request&) {
        return FakeService::Reply::json(devicesJson(listed));
    });
    f.service.on(Endpoints::deviceRemove, [&listed](const FakeService::Request&) {
        --listed;
        return FakeService::Reply::json(devicesJson(listed));
    });

    std::vector<double> open, unlink;
    for (int run = 0; run < runs + 1; ++run) {
        listed = count;
        QWidget window;
        window.resize(440, 800);
        auto* layout = new QVBoxLayout(&window);
        double t = guiCpuMs();
        auto* view = new DevicesView(*f.core);
        layout->addWidget(view);
        window.show();
        until([&] { return view->devices().body().has_value() && f.settled(); });
        window.grab();
        const double opened = guiCpuMs() - t;

        // Unlink the second device: the question, then its answer.
        const QList<DestructiveButton*> buttons = view->findChildren<DestructiveButton*>();
        DestructiveButton* button = buttons.value(1);
        if (!button) {
            std::printf("no unlink button\n");
            return 1;
        }
        t = guiCpuMs();
        button->click();
        AskCenter::shared().answer(AskCenter::shared().current()->actions.at(0).id);
        until([&] { return f.settled() && view->devices().body()->devices.size() == qsizetype(count - 1); });
        window.grab();
        const double unlinked = guiCpuMs() - t;
        // The first round loads fonts and fills caches.
        if (run > 0) {
            open.push_back(opened);
            unlink.push_back(unlinked);
        } else {
            std::printf("first round: open %.1f ms, unlink %.1f ms\n", opened, unlinked);
        }
    }
    std::printf("%d devices: open %.1f ms, unlink %.1f ms of GUI-thread CPU (median of %d)\n", count,
                median(open), median(unlink), runs);
    return 0;
}

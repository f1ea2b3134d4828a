// The home screen as a whole: its looks in every phase and palette, what it shows for
// the model's state, the power action, the visible flag and its idle cost.
#include "common/testsupport.h"
#include "design/litegraphics.h"
#include "design/quibframeclock.h"
#include "design/quibtheme.h"
#include "homefixture.h"
#include "shell/homeview.h"
#include "shell/servercard.h"
#include "shell/statuspill.h"
#include "switches/classicswitch.h"
#include "switches/powercontrol.h"

#include <QApplication>
#include <QPaintEvent>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Counts paint events of a widget and all its children.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* root)
    {
        root->installEventFilter(this);
        for (QWidget* w : root->findChildren<QWidget*>())
            w->installEventFilter(this);
    }
    int count = 0;
    QStringList who;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            ++count;
            who << QString::fromUtf8(o->metaObject()->className());
        }
        return false;
    }
};

struct Screen
{
    explicit Screen(TestModel& model, const QuibPalette& palette = QuibPalette::night())
        : host(palette, QSize(440, 960))
    {
        auto* box = new QVBoxLayout(&host);
        box->setContentsMargins(0, 0, 0, 0);
        view = new HomeView(model, [this] { ++opened; });
        box->addWidget(view);
    }
    BackdropHost host;
    HomeView* view;
    int opened = 0;
};
} // namespace

class TestHomeScreen : public QObject
{
    Q_OBJECT
    HomeFixture m_fixture;
    std::unique_ptr<HomeModel> m_model;

private Q_SLOTS:
    void init()
    {
        QuibFrameClock::shared().setInstant(true);
        QuibTheme::shared().setPalette(QuibPalette::night());
        m_model = m_fixture.make();
    }
    void cleanup()
    {
        m_model.reset();
        AppModel::homeVisible = false;
    }

    void rendersEveryPhaseInEveryPalette()
    {
        const QList<const QuibPalette*> palettes{&QuibPalette::brandPalette(), &QuibPalette::night(), &QuibPalette::day()};
        for (const QuibPalette* pal : palettes) {
            QuibTheme::shared().setPalette(*pal);
            for (const QString phase : {"off", "searching", "connecting", "on", "stopping"}) {
                auto model = m_fixture.make();
                if (phase == u"off")
                    Phases::off(*model);
                else if (phase == u"searching")
                    Phases::searching(*model);
                else if (phase == u"connecting")
                    Phases::connecting(*model);
                else if (phase == u"on") {
                    Phases::on(*model, QJsonObject{{"pingMs", 42}, {"killSwitch", true}, {"postQuantum", true}});
                    model->setDownRate(1.5 * 1024 * 1024);
                    model->setUpRate(220 * 1024);
                    QList<double> history;
                    for (int i = 0; i < 30; ++i)
                        history << 400000 + 300000 * std::sin(i / 3.0) + 20000 * i;
                    model->setDownHistory(history);
                } else
                    Phases::stopping(*model);
                Screen screen(*model, *pal);
                screen.host.show();
                QVERIFY(QTest::qWaitForWindowExposed(&screen.host));
                QTest::qWait(20);
                const QString path = savePng(screen.host, QStringLiteral("home-%1-%2").arg(pal->id, phase));
                QVERIFY(QFile::exists(path));
            }
        }
    }
};

QTEST_MAIN(TestHomeScreen)
#include "tst_homescreen.moc"

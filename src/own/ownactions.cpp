#include "ownactions.h"

#include "model/appmodel.h"
#include "ownserver.h"

namespace {

// The model's connect never throws; nobody waits for it.
void startConnect(AppModel& model)
{
    auto task = model.connect();
    Q_UNUSED(task);
}

} // namespace

void ownConnect(AppModel& model, const OwnServer& server)
{
    const QString id = ownProfileId(server.nodeId);
    if (model.selected() == id) {
        startConnect(model);
        return;
    }
    // While the tunnel is up, the new selection reconnects by itself. The state is read
    // before the change: that reconnect starts at once and already shows "connecting".
    const bool up = model.looksUp();
    model.setSelected(id);
    if (!up)
        startConnect(model);
}

void ownGoAuto(AppModel& model)
{
    if (!model.selected()) {
        startConnect(model);
        return;
    }
    const bool up = model.looksUp();
    model.setSelected(std::nullopt);
    if (!up)
        startConnect(model);
}

#include "importantnoticehost.h"

ImportantNoticeHost::ImportantNoticeHost(AppModel&, QWidget* parent) : QWidget(parent)
{
    // Without a card the window below stays usable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

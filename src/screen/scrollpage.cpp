#include "scrollpage.h"

#include <QLayout>

QSize ScrollPage::minimumSizeHint() const
{
    const QSize hint = QWidget::minimumSizeHint();
    if (layout() && layout()->hasHeightForWidth())
        return {hint.width(), 0};
    return hint;
}

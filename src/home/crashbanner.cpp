#include "crashbanner.h"

#include "core/l10n.h"
#include "design/controls/quibfont.h"
#include "design/controls/quibtheme.h"

#include <QLabel>
#include <QVBoxLayout>

CrashBanner::CrashBanner(QWidget* parent) : QuibGlassSurface(22, {}, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    auto* text = new QLabel(L(QStringLiteral("QUIB неожиданно закрылся")), this);
    text->setFont(QuibFont::headline());
    text->setWordWrap(true);
    column->addWidget(text);
    const auto ink = [text] {
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, QuibTheme::shared().palette().text);
        text->setPalette(p);
    };
    connect(&QuibTheme::shared(), &QuibTheme::paletteChanged, text, ink);
    ink();
}

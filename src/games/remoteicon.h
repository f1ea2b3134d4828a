#pragma once
// An app's or game's icon from the service, 30 × 30 in a rounded square: the image,
// stretched to fill it, once the cache has it; the caller's placeholder symbol on a
// faint plate until then, or for good when there is none.

#include "iconcache.h"

#include <QImage>
#include <QWidget>

#include <optional>

struct RemoteIconLook
{
    int side = 30;
    double radius = 7, glyph = 15, plateOpacity = 0.08;
};

class RemoteIcon final : public QWidget
{
    Q_OBJECT
public:
    RemoteIcon(std::optional<IconRef> icon, QString fallback, IconCache& cache, QWidget* parent = nullptr);

    // A new icon asks the cache (a load for the old one is dropped); none keeps what is shown.
    void setIcon(std::optional<IconRef> icon);
    const std::optional<IconRef>& icon() const { return m_icon; }
    const QString& fallback() const { return m_fallback; }
    const std::optional<QImage>& image() const { return m_img; }

    QSize sizeHint() const override;

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();

    RemoteIconLook m_look;
    std::optional<IconRef> m_icon;
    QString m_fallback;
    IconCache& m_cache;
    std::optional<QImage> m_img;
    QObject* m_loading = nullptr; // one per load; a newer one drops the older answer
};

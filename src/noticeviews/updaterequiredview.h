#pragma once
// The full-window screen shown while the service requires an update: which version is
// too old and which to install, the service's note, "Обновить QUIB" (the download page)
// and "Позже" (postpones for the rest of the run).

#include "core/status.h"

#include <QUrl>
#include <QWidget>

#include <optional>

class AppModel;
class QAbstractButton;
class QuibTextLabel;
class QuibPlainButton;
class SettingsError;

struct UpdateRequiredLook
{
    int maxWidth = 420, sidePad = 32, spacing = 14, buttonTop = 8;
    double icon = 52, titlePixels = 21;
};

class UpdateRequiredView final : public QWidget
{
    Q_OBJECT
public:
    // Where the update button goes when the service names no usable link.
    static inline const QString makerSite = QStringLiteral("https://quib.example/");

    explicit UpdateRequiredView(AppModel& model, QWidget* parent = nullptr);

    // The version sentence for the status's update part and running version.
    static QString text(const std::optional<UpdateInfo>& update, const QString& version);
    // What the update button opens: the service's https link, else the maker's site.
    static QUrl link(const std::optional<UpdateInfo>& update);

    struct Parts
    {
        QuibTextLabel* sentence = nullptr;
        QuibTextLabel* note = nullptr;
        QAbstractButton* update = nullptr;
        QuibPlainButton* later = nullptr;
        // Says the download page could not be opened; hidden otherwise.
        SettingsError* failure = nullptr;
    };
    const Parts& parts() const { return m_parts; }

    QString sentence() const;
    QString note() const; // empty when no note shows

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    AppModel& m_model;
    UpdateRequiredLook m_look;
    Parts m_parts;
};

#pragma once
// The advanced block of the settings screen: the sections "Подключение", "Пакеты" and
// "Свои серверы". It keeps no copy of the settings: every row reads the model's record
// and changes one field through AppModel::update, so a refused change springs back.

#include "core/settings.h"
#include "design/kit/quibchoice.h"

#include <QWidget>

class AppModel;

namespace CensorshipMethod {
// The connection methods offered, automatic first (the empty key).
const QList<QuibChoiceOption>& shortList();
} // namespace CensorshipMethod

namespace AwgPort {
const QList<QuibChoiceOption>& options();
// A chosen key as a port: an optional "+" or "-" and ASCII digits that fit a signed
// 64-bit integer; anything else, the empty text included, gives 0.
qint64 parse(const QString& key);
} // namespace AwgPort

namespace AdvancedTexts {
const QList<QuibChoiceOption>& ipModes();
const QList<QuibChoiceOption>& dpiModes();
// The DNS row's subtitle, looked up: the resolver's title (or the raw id) and, with any
// blocking bit set, " · блокировщики включены".
QString dnsSubtitle(const TunnelSettings& tunnel);
// The multi-hop row's subtitle, a display key.
QString multihopSummary(const QString& multihop);
} // namespace AdvancedTexts

class AdvancedSettings final : public QWidget
{
    Q_OBJECT
public:
    explicit AdvancedSettings(AppModel& model, QWidget* parent = nullptr);

private:
    AppModel& m_model;
};

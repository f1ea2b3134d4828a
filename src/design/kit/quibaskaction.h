#pragma once
// One answer button of a question dialog.

#include <QString>
#include <QUuid>

#include <functional>

struct QuibAskAction
{
    QString title; // a display key
    bool destructive = false;
    std::function<void()> run;
    QUuid id = QUuid::createUuid();
};

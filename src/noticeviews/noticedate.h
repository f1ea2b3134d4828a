#pragma once
// The date of a notice card: how long ago (or ahead) it was, in words, with the largest
// unit that fits ("5 минут назад", "вчера", "2 weeks ago").

#include <QDateTime>
#include <QString>

QString noticeRelativeDate(const QDateTime& at, const QDateTime& now, bool english);

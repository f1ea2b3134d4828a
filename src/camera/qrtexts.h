#pragma once
// QR recognition in one picture: the text payloads of the QR codes found, in the
// recogniser's order; codes whose payload is not text are left out.

#include <QImage>
#include <QStringList>

QStringList qrTexts(const QImage& image);

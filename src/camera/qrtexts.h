#pragma once
// QR recognition in one picture: the text payloads of the QR codes found, in the
// recogniser's order; codes whose payload is not text are left out. The recogniser is in
// the camera module: without it nothing is found.

#include <QImage>
#include <QStringList>

QStringList qrTexts(const QImage& image);

#pragma once
// What the camera module offers the client, as plain functions over Qt's own types: the
// module shares no code with the client, so neither side needs the other's symbols.

#include <QImage>
#include <QStringList>

extern "C" {

struct QuibCameraModuleApi
{
    // Raised when a function's meaning changes; a module of another version is not used.
    int version;
    // Whether the computer has a default camera.
    bool (*hasCamera)();
    // Opens the default camera; frames reach `deliver` on the main thread with `context`
    // while it runs. Null when there is no device or it cannot be opened.
    void* (*openCamera)(void (*deliver)(void* context, const QImage& frame), void* context);
    void (*start)(void* camera);
    void (*stop)(void* camera);
    bool (*running)(void* camera);
    void (*close)(void* camera);
    // The text payloads of the QR codes in one picture, in the recogniser's order.
    QStringList (*qrTexts)(const QImage& image);
};

// The type of the module's one exported symbol, "quibCameraModule".
typedef const QuibCameraModuleApi* (*QuibCameraModuleEntry)();
}

inline constexpr int quibCameraModuleVersion = 1;

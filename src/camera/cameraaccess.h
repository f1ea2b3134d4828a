#pragma once
// Whether the client may use the camera, and asking for it. This desktop has no
// per-application camera permission (the device node's own access rights decide, and a
// refused device reads as no camera), so the answer is "authorised" unless a test puts
// in a backend of its own.

#include <functional>
#include <optional>

namespace CameraAccess {

enum class Status { notDetermined, authorized, denied, restricted };

struct Backend
{
    std::function<Status()> status;
    // Asks; the answer comes later, on the main thread.
    std::function<void(std::function<void(bool)>)> request;
};

Status status();
void request(std::function<void(bool)> answer);

// Tests replace the platform's answers; none brings them back.
void setBackend(std::optional<Backend> backend);

} // namespace CameraAccess

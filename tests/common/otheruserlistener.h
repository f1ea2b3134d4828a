#pragma once
// A listener on 127.0.0.1 owned by another user (nobody), in a child process: what the
// service's port looks like when someone else took it while the service was down. Needs
// root, to become that user; without it, available() is false and nothing runs.

#include <QByteArray>

#include <sys/types.h>

class OtherUserListener
{
public:
    // Starts the child; it accepts `connections` connections, one after the other, counts
    // what arrives on them, and ends.
    explicit OtherUserListener(int connections = 1);
    ~OtherUserListener();
    OtherUserListener(const OtherUserListener&) = delete;
    OtherUserListener& operator=(const OtherUserListener&) = delete;

    bool available() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // Waits until the last connection has ended and the child is gone (the client hangs
    // up each): the bytes that arrived on them all, -1 when something failed. Blocks.
    qint64 bytesReceived();

private:
    pid_t m_child = -1;
    int m_pipe = -1;
    quint16 m_port = 0;
    qint64 m_received = -2; // not asked yet
};

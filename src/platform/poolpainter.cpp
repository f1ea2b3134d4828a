/*
 * Runs the painting on Qt's global pool and blocks the caller on a semaphore until it ends.
 */
#include "poolpainter.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

void PoolPainter::paint(QImage& image, const std::function<void(QPainter&)>& paint)
{
    const auto run = [&] {
        QPainter p(&image);
        paint(p);
    };
    QThreadPool* pool = QThreadPool::globalInstance();
    // A pool thread that waited here could block the only thread able to run the job.
    if (!pool || pool->contains(QThread::currentThread())) {
        run();
        return;
    }
    QSemaphore done;
    pool->start([&] {
        run();
        done.release();
    });
    done.acquire();
}

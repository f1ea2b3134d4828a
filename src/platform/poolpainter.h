#pragma once
// Paints a large picture where Qt's software rasteriser fills it inline.
//
// The rasteriser splits every fill of more than about a hundred rows across the global
// thread pool and waits for the parts, so one full-window frame costs dozens of thread
// hand-offs (the client keeps that pool at one thread). Painted from a thread of that pool,
// the same fills run inline: PoolPainter::paint() runs `paint` there with a painter on
// `image` and returns when it is done, one hand-off in all. The calling thread waits
// meanwhile, so `paint` may read what that thread owns; it must not touch widgets.
#include <QImage>
#include <QPainter>

#include <functional>

namespace PoolPainter {
void paint(QImage& image, const std::function<void(QPainter&)>& paint);
} // namespace PoolPainter

#include "engine/generator/parallel_renderer.h"

#include <algorithm>

namespace zor {

TParallelRenderer::TParallelRenderer(const std::vector<FontJob>& jobs, std::size_t window)
    : jobs_(jobs), window_(std::max<std::size_t>(1, window)), ring_(window_) {}

RenderedFont TParallelRenderer::Take(std::size_t i, IGlyphRasteriser& rasteriser) {
  RenderedFont out;
  {
    std::unique_lock lock(mutex_);
    Slot& slot = ring_[i % window_];
    // Rather than wait, the writer saves a picture, else renders a font
    // itself: N threads, the writer among them, all have work.
    while (slot.index != i && failedIndex_ > i) {
      if (pictures_.HasWaiting())
        SaveOne(lock);
      else if (CanRender())
        RenderNext(lock, rasteriser);
      else
        doneCv_.wait(lock);
    }
    if (slot.index != i) std::rethrow_exception(workerError_);
    out = std::move(slot.value);
    slot.index = kNone;
    nextWrite_ = i + 1;
  }
  workCv_.notify_all();
  return out;
}

bool TParallelRenderer::RenderNext(std::unique_lock<std::mutex>& lock, IGlyphRasteriser& rasteriser) {
  const std::size_t i = next_++;
  lock.unlock();
  RenderedFont value;
  try {
    value = RenderFont(jobs_[i], rasteriser);
  } catch (...) {
    // RenderFont turns failures into rejections; what escapes it ends the
    // build at this font, as it does when the writer renders alone. The
    // fonts before it are still rendered by the other threads.
    lock.lock();
    if (i < failedIndex_) {
      failedIndex_ = i;
      workerError_ = std::current_exception();
    }
    doneCv_.notify_all();
    return false;
  }
  lock.lock();
  ring_[i % window_] = Slot{i, std::move(value)};
  doneCv_.notify_all();
  return true;
}

void TParallelRenderer::SaveOne(std::unique_lock<std::mutex>& lock) {
  PictureTask task = pictures_.Take();
  std::exception_ptr failure;
  if (!pictures_.Failed()) {
    lock.unlock();
    failure = SavePictureTask(task);
    lock.lock();
  }
  pictures_.Finished(task.sequence, std::move(failure));
}

void TParallelRenderer::Save(std::filesystem::path path, MonoBitmap picture, std::size_t sequence) {
  std::unique_lock lock(mutex_);
  while (pictures_.Full() && !pictures_.Failed()) SaveOne(lock);
  if (pictures_.Failed()) std::rethrow_exception(pictures_.Error());
  pictures_.Push({std::move(path), std::move(picture), sequence});
  lock.unlock();
  workCv_.notify_one();
}

std::size_t TParallelRenderer::WaitSaved(std::exception_ptr& failure) {
  std::unique_lock lock(mutex_);
  while (pictures_.HasWaiting()) SaveOne(lock);
  doneCv_.wait(lock, [&] { return pictures_.Idle(); });
  failure = pictures_.Error();
  return pictures_.FirstFailed();
}

void TParallelRenderer::Work(IGlyphRasteriser& rasteriser) {
  std::unique_lock lock(mutex_);
  for (;;) {
    workCv_.wait(lock, [&] { return stop_ || pictures_.HasWaiting() || CanRender(); });
    if (stop_) return;
    if (!CanRender()) {
      SaveOne(lock);
      doneCv_.notify_all();
      continue;
    }
    if (!RenderNext(lock, rasteriser)) return;
  }
}

void TParallelRenderer::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  workCv_.notify_all();
}

}  // namespace zor

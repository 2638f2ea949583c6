#pragma once
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <vector>

#include "engine/database/font_entry.h"
#include "engine/generator/picture_saving.h"
#include "engine/generator/rasteriser.h"
#include "engine/generator/render_font.h"

namespace zor {

// The work a build shares between its writer and the threads of a worker
// pool: rendering the fonts, at most `window` ahead of the writer so that
// finished fonts waiting to be written stay few, and saving the sample
// pictures the writer hands in (by a worker that has nothing to render, or
// by the writer while it waits for a font). The writer calls Take, Save and
// WaitSaved on one thread, and renders fonts itself while it waits; every
// other thread runs Work until Stop.
class TParallelRenderer : public IPictureSink {
 public:
  TParallelRenderer(const std::vector<FontJob>& jobs, std::size_t window);

  // Font i rendered, once its turn has come (i = 0, 1, ... in order), the
  // writer rendering others with its rasteriser meanwhile. Throws what
  // rendering font i threw, when it threw beyond a rejection.
  RenderedFont Take(std::size_t i, IGlyphRasteriser& rasteriser);

  // The writer saves a picture itself when too many are waiting, and all
  // that still wait when it waits for them, rather than sit idle.
  void Save(std::filesystem::path path, MonoBitmap picture, std::size_t sequence) override;
  std::size_t WaitSaved(std::exception_ptr& failure) override;

  // Renders and saves on this thread, with this rasteriser, until Stop.
  void Work(IGlyphRasteriser& rasteriser);
  // Ends every Work; pictures still waiting then are not saved.
  void Stop();

 private:
  static constexpr std::size_t kNone = ~std::size_t(0);
  struct Slot {
    std::size_t index = kNone;
    RenderedFont value;
  };

  bool CanRender() const { return next_ < jobs_.size() && next_ < nextWrite_ + window_; }
  // Renders the next font on this thread into its slot; lock is held on
  // entry and on return, released meanwhile. False when rendering threw
  // (kept for the writer to throw at that font).
  bool RenderNext(std::unique_lock<std::mutex>& lock, IGlyphRasteriser& rasteriser);
  // Saves the next waiting picture on this thread; lock is held on entry and
  // on return, released meanwhile.
  void SaveOne(std::unique_lock<std::mutex>& lock);

  const std::vector<FontJob>& jobs_;
  const std::size_t window_;
  std::mutex mutex_;
  std::condition_variable workCv_;  // workers wait for something to do
  std::condition_variable doneCv_;  // the writer waits for a font or the pictures
  // Guarded by mutex_.
  std::vector<Slot> ring_;
  TPictureBacklog pictures_;
  std::size_t next_ = 0;       // the next font to render
  std::size_t nextWrite_ = 0;  // the next font the writer takes
  std::size_t failedIndex_ = kNone;  // the first font whose rendering threw
  std::exception_ptr workerError_;     // what it threw
  bool stop_ = false;
};

}  // namespace zor

/*
 * Saves sample pictures, either at once on the calling thread or as tasks whose failures are
 * carried back as exception pointers.
 */
#include "engine/generator/picture_saving.h"

#include <algorithm>
#include <system_error>

#include "engine/core/bmp_file.h"

namespace zor {

void SaveSamplePicture(const std::filesystem::path& path, const MonoBitmap& picture) {
  std::error_code ec;
  // The error code is dropped because a folder that could not be made shows up as a failing write.
  std::filesystem::create_directories(path.parent_path(), ec);
  WriteMonoBmp(path, picture, false);
}

void TDirectPictureSink::Save(std::filesystem::path path, MonoBitmap picture, std::size_t) {
  SaveSamplePicture(path, picture);
}

std::size_t TDirectPictureSink::WaitSaved(std::exception_ptr& failure) {
  failure = nullptr;
  return kNoFailure;
}

PictureTask TPictureBacklog::Take() {
  PictureTask task = std::move(waiting_.front());
  waiting_.pop_front();
  ++busy_;
  return task;
}

void TPictureBacklog::Finished(std::size_t sequence, std::exception_ptr failure) {
  --busy_;
  if (!failure) return;
  if (!error_) error_ = std::move(failure);
  // Saves may finish out of order, so the lowest sequence wins: 7 failing before 5 leaves 5.
  failed_ = std::min(failed_, sequence);
}

std::exception_ptr SavePictureTask(const PictureTask& task) {
  try {
    SaveSamplePicture(task.path, task.picture);
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

}  // namespace zor

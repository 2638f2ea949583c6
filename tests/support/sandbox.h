#pragma once
#include <filesystem>
#include <string>

namespace zor::test {

// A fresh directory under the system temp folder, removed with the object.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string() + "/"; }
  std::filesystem::path operator/(const std::string& rel) const { return path_ / rel; }

  void writeFile(const std::string& rel, const std::string& bytes) const;
  std::string readFile(const std::string& rel) const;

 private:
  std::filesystem::path path_;
};

}  // namespace zor::test

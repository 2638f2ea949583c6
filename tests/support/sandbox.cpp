/*
 * Makes a uniquely named folder, resolves file names against it and deletes the whole tree at the
 * end. Cleanup puts file system errors into an error code that nobody reads, so a failed removal
 * leaves files behind without failing the test.
 */
#include "support/sandbox.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zor::test {

Sandbox::Sandbox() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "zorbalin-test-XXXXXX").string();
  // mkdtemp replaces the six X's in the string itself, so tmpl holds the real name afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("cannot create sandbox");
  path_ = tmpl;
}

Sandbox::~Sandbox() {
  std::error_code ec;
  // Read-only folders made by a test must not keep their contents alive.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  // The iterator yields only what lies below path_, so the top folder gets its rights separately.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

void Sandbox::writeFile(const std::string& rel, const std::string& bytes) const {
  const auto p = path_ / rel;
  // Missing parent folders are made first, since opening a file for writing does not create them.
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Sandbox::readFile(const std::string& rel) const {
  std::ifstream in(path_ / rel, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zor::test

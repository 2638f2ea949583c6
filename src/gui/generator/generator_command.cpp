/*
 * Runs the generator window modally, with a unique_ptr freeing it after exec returns.
 */
#include "gui/generator/generator_command.h"

#include <memory>

#include "gui/generator/data_base_generator.h"

namespace zor {

void Datenbank2Click(QWidget* owner) {
  auto window = std::make_unique<TDataBaseGenerator>(owner);
  window->exec();
}

}  // namespace zor

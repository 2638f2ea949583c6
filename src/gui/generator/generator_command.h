#pragma once

class QWidget;

namespace zor {

// The main window's generator command: a new generator window owned by
// `owner`, shown modally and freed when it closes.
void Datenbank2Click(QWidget* owner);

}  // namespace zor

#pragma once

#include <QDateTime>
#include <functional>

// The one clock the backup window and the reminder read: the system's, or
// one a test sets.
namespace relogiobackup {

QDateTime agora();
// Replaces the clock; an empty function goes back to the system's.
void define(std::function<QDateTime()> relogio);

} // namespace relogiobackup

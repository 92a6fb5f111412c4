/*
 * Keeps one replaceable clock for the whole process; with none set, agora asks the system at each
 * call.
 */
#include "backup/RelogioBackup.h"

namespace relogiobackup {

namespace {
std::function<QDateTime()>& relogioAtual() {
    static std::function<QDateTime()> r;
    return r;
}
} // namespace

QDateTime agora() {
    return relogioAtual() ? relogioAtual()() : QDateTime::currentDateTime();
}

void define(std::function<QDateTime()> relogio) {
    relogioAtual() = std::move(relogio);
}

} // namespace relogiobackup

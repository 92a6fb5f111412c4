#pragma once

#include <functional>

// Named points between the steps of a run and of a restore. A test hands in
// a hook that ends the process at one of them, to prove that every crash
// point leaves something the next start can recover. No hook in normal use.
namespace backupravelo {

enum class Passo {
    InstantaneoAberto,     // the copy's read transaction is open, the check's not yet
    CopiaGravada,          // the compressed copy is on disk, not yet checked
    ComprimidoFeito,       // the compressed copy is checked, not yet under its name
    RestauracaoRegistrada, // the restore's record is written, nothing moved yet
    BancoAfastado,         // the current database is under its moved-aside name
    CompanheirosAfastados, // its journal files too
    CopiaNoLugar,          // the restored file is under the database's name
};

void defineGancho(std::function<void(Passo)> gancho);
void passo(Passo p);

} // namespace backupravelo

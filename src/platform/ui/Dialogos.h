#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Message boxes of the application. Windows never build a QMessageBox
// themselves: they go through here, so tests can answer every box.
namespace dialogos {

// Plain notice or validation message ("Gravação realizada com sucesso!").
void mensagem(const QString& texto);
// Modal box captioned "Confirmação" with a question icon, OK and Cancel; true on OK.
bool confirma(const QString& texto);
// Error shown by the default error handler.
void erro(const QString& texto);

// Replaces the boxes (tests). The handler gets the kind ("mensagem",
// "confirma", "erro") and the text, and returns the answer for a confirmation.
using Tratador = std::function<bool(const QString& tipo, const QString& texto)>;
void substitui(Tratador tratador);
void restaura();

} // namespace dialogos
